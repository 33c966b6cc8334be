/*
 * Draws every random value from one shared generator, so the order and number of calls decide what
 * later calls return. Until seed is called it runs from seed 0.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace gs::Random {

namespace {

// xoshiro256**: small, fast, and the same numbers on every platform and library version,
// which std's distributions do not promise.
struct Generator {
    uint64_t s[4];

    static uint64_t splitmix(uint64_t& x) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    void reseed(uint64_t seedValue) {
        // splitmix advances seedValue by reference, so the four words differ even for seed 0; an
        // all-zero state would yield zeros for ever.
        for (auto& v : s)
            v = splitmix(seedValue);
    }
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next() {
        uint64_t result = rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

Generator& gen() {
    static Generator g = [] {
        Generator x{};
        x.reseed(0);
        return x;
    }();
    return g;
}

}  // namespace

void seed(uint64_t s) {
    gen().reseed(s);
}

float value() {
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is 1 - 2^-24 and
    // never rounds up to 1.
    return static_cast<float>(gen().next() >> 40) / static_cast<float>(1 << 24);
}

float range(float min, float max) {
    return min + (max - min) * value();
}

int range(int min, int maxExclusive) {
    if (maxExclusive <= min)
        return min;
    // Widened first, because a range such as -2 billion to 2 billion overflows int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<int64_t>(gen().next() % span));
}

Vec2 insideUnitCircle() {
    // Redraws points in the square's corners, which keeps the spread even but makes the number of
    // draws vary.
    for (;;) {
        Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f)
            return p;
    }
}

Vec3 insideUnitSphere() {
    for (;;) {
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1.0f)
            return p;
    }
}

Vec3 onUnitSphere() {
    for (;;) {
        Vec3 p = insideUnitSphere();
        float l = p.length();
        // Very short vectors are redrawn, as dividing by their length would magnify rounding.
        if (l > 1e-3f)
            return p / l;
    }
}

}  // namespace gs::Random
