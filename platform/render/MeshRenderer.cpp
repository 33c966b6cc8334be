/*
 * Picks the mesh, material and pass for drawing an object, finding the mesh through the sibling
 * filter on each call.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/render/MeshFilter.h"

namespace gs {

void MeshRenderer::fields(FieldVisitor& v) {
    Renderer::fields(v);
    v.field("materials", materialList);
}

Material* MeshRenderer::material() const {
    return materialList.empty() ? nullptr : materialList.front().get();
}

Mesh* MeshRenderer::mesh() const {
    auto* filter = gameObject().getComponent<MeshFilter>();
    return filter ? filter->mesh() : nullptr;
}

Renderer::Pass MeshRenderer::pass() const {
    // One transparent material anywhere in the list sorts the whole renderer; unset entries are
    // skipped, and an empty list is opaque.
    for (const auto& m : materialList)
        if (m && m->transparent)
            return Pass::Sorted;
    return Pass::Opaque;
}

}  // namespace gs
