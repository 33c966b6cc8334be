#pragma once

namespace gs {

// Makes the level controllers, the start-up and scene-flow behaviours, the level end dialogs,
// the tap-to-start gate and the ground-attack behaviours nameable by scene and template data;
// the entry point calls it once at start-up.
void registerLevelComponents();

}  // namespace gs
