#pragma once

namespace gs {

// Makes the combat behaviours and the aircraft's steering handlers nameable by scene and
// template data; the entry point calls it once at start-up.
void registerCombatComponents();

}  // namespace gs
