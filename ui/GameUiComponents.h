#pragma once

namespace gs {

// Makes the game's UI behaviours nameable by scene and template data; the entry point calls
// it once at start-up, after registerUiComponents.
void registerGameUiComponents();

}  // namespace gs
