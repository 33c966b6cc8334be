#pragma once

// The game's one random source. Seeded once per run (`--seed`), so a headless run repeats to
// the frame; game code uses nothing else.

#include "platform/core/Math.h"

#include <cstdint>

namespace gs::Random {

void seed(uint64_t s);
// A float in [min, max].
float range(float min, float max);
// An int in [min, maxExclusive); min when the range is empty.
int range(int min, int maxExclusive);
float value();  // [0, 1)
Vec2 insideUnitCircle();
Vec3 insideUnitSphere();
Vec3 onUnitSphere();

}  // namespace gs::Random
