#pragma once

namespace gs {

// Makes the monetization component types nameable by scene and template data; the entry point
// calls it once at start-up.
void registerMonetizationComponents();

}  // namespace gs
