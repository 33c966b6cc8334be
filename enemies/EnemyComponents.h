#pragma once

namespace gs {

// Makes the enemy behaviours nameable by scene and template data; the entry point calls it
// once at start-up.
void registerEnemyComponents();

}  // namespace gs
