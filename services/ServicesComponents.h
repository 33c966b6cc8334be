#pragma once

namespace gs {

// Makes the services' component types nameable by scene and template data; the entry point
// calls it once at start-up.
void registerServicesComponents();

}  // namespace gs
