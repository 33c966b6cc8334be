#pragma once

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <vector>

namespace gs {

class Mesh;

// Draws the mesh of the object's mesh filter with its materials (one per sub-mesh; the
// meshes here have one, so the first material is the one that shows).
class MeshRenderer : public Renderer {
    GS_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer&) = default;

    void fields(FieldVisitor& v) override;

    const std::vector<Asset<Material>>& materials() const { return materialList; }
    void setMaterials(std::vector<Asset<Material>> m) { materialList = std::move(m); }
    Material* material() const;

    Mesh* mesh() const;
    // Blended materials draw in the sorted pass.
    Pass pass() const override;
    bool hasContent() const override { return mesh() != nullptr; }

private:
    std::vector<Asset<Material>> materialList;
};

}  // namespace gs
