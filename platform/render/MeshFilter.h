#pragma once

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace gs {

// The mesh a mesh renderer on the same object draws.
class MeshFilter : public Component {
    GS_COMPONENT(MeshFilter)
public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter&) = default;

    void fields(FieldVisitor& v) override { v.field("mesh", meshAsset); }

    Mesh* mesh() const { return meshAsset.get(); }
    // A mesh made by code (tools, tests); it has no resource path.
    void setMesh(std::shared_ptr<Mesh> m) {
        meshAsset.path.clear();
        meshAsset.ptr = std::move(m);
    }

private:
    Asset<Mesh> meshAsset;
};

}  // namespace gs
