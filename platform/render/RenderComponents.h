#pragma once

namespace gs {

// Registers the render components (mesh filter and renderer, sprite renderer, particle
// system, trail renderer, directional light, animator, camera) with the component registry,
// and the loaders of the asset kinds "texture", "sprite", "material", "mesh", "animation" and
// "animator". The entry point calls it once before loading any scene.
void registerRenderComponents();

}  // namespace gs
