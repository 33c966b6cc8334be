#pragma once

namespace gs {

// Makes the advertising component types nameable by scene and template data; the entry point
// calls it once at start-up.
void registerAdsComponents();

}  // namespace gs
