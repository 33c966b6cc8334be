#pragma once

namespace gs {

// Makes the level controllers, the tap-to-start gate and the ground-attack behaviours
// nameable by scene and template data; the entry point calls it once at start-up.
void registerLevelComponents();

}  // namespace gs
