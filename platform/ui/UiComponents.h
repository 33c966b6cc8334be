#pragma once

namespace gs {

// Registers the UI components (rect transform, canvas, graphic raycaster, image, text,
// button, mask, shadow, event trigger) with the component registry. The entry point calls
// it once, with registerRenderComponents (sprites are a render asset kind).
void registerUiComponents();

}  // namespace gs
