/*
 * Makes the render module's types known to the component registry and its file formats known to
 * the asset system. Components are added by type, while asset kinds pair a name with the load
 * function that turns a path into an object. Nothing is loaded here.
 */
#include "platform/render/RenderComponents.h"

#include "platform/data/Assets.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Animator.h"
#include "platform/render/AnimatorController.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"

namespace gs {

void registerRenderComponents() {
    // A new render component needs its own line in this group.
    ComponentRegistry::add<MeshFilter>();
    ComponentRegistry::add<MeshRenderer>();
    ComponentRegistry::add<SpriteRenderer>();
    ComponentRegistry::add<ParticleSystem>();
    ComponentRegistry::add<TrailRenderer>();
    ComponentRegistry::add<DirectionalLight>();
    ComponentRegistry::add<Animator>();
    ComponentRegistry::add<Camera>();

    // Each name comes from the class's own assetKind, so it is spelled in one place. The constant
    // is a string view, which does not convert to a string implicitly, hence the explicit
    // construction.
    Assets::registerKind(std::string(Texture::assetKind), &Texture::load);
    Assets::registerKind(std::string(Sprite::assetKind), &Sprite::load);
    Assets::registerKind(std::string(Material::assetKind), &Material::load);
    Assets::registerKind(std::string(Mesh::assetKind), &Mesh::load);
    Assets::registerKind(std::string(AnimationClip::assetKind), &AnimationClip::load);
    Assets::registerKind(std::string(AnimatorController::assetKind), &AnimatorController::load);
}

}  // namespace gs
