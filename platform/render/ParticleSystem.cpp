/*
 * Simulates particles on the CPU. Each update hands the frame's time to simulate, which ages and
 * moves the living, removes the expired, then walks the emission cycle and calls emit for bursts
 * and the steady rate. play and stop only switch the state that this walk reads. Particles stay in
 * the simulation space until worldPosition converts them.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gs {

namespace {
// A cycle shorter than this would make one frame loop over it thousands of times.
constexpr float kMinDuration = 0.01f;
constexpr Vec3 kGravity{0, -9.81f, 0};
}  // namespace

std::span<const EnumName> enumNames(ParticleSystem::SimulationSpace) {
    // Static storage keeps the returned span valid after the call.
    static constexpr std::array<EnumName, 2> names{{
        {"Local", static_cast<int>(ParticleSystem::SimulationSpace::Local)},
        {"World", static_cast<int>(ParticleSystem::SimulationSpace::World)},
    }};
    return names;
}

// A copy starts idle: particles and play state belong to the live system.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Renderer(o),
      duration(o.duration),
      looping(o.looping),
      playOnAwake(o.playOnAwake),
      useUnscaledTime(o.useUnscaledTime),
      startLifetime(o.startLifetime),
      startSpeed(o.startSpeed),
      startSize(o.startSize),
      startColor(o.startColor),
      gravityModifier(o.gravityModifier),
      maxParticles(o.maxParticles),
      rateOverTime(o.rateOverTime),
      bursts(o.bursts),
      shapeAngle(o.shapeAngle),
      shapeRadius(o.shapeRadius),
      sizeOverLifetime(o.sizeOverLifetime),
      colorOverLifetime(o.colorOverLifetime),
      simulationSpace(o.simulationSpace),
      materialAsset(o.materialAsset) {}

// Only settings are visited; the living particles and the cycle's progress are left out.
void ParticleSystem::fields(FieldVisitor& v) {
    Renderer::fields(v);
    v.field("duration", duration);
    v.field("looping", looping);
    v.field("playOnAwake", playOnAwake);
    v.field("useUnscaledTime", useUnscaledTime);
    v.field("startLifetime", startLifetime);
    v.field("startSpeed", startSpeed);
    v.field("startSize", startSize);
    v.field("startColor", startColor);
    v.field("gravityModifier", gravityModifier);
    v.field("maxParticles", maxParticles);
    v.field("rateOverTime", rateOverTime);
    v.field("bursts", bursts);
    v.field("shapeAngle", shapeAngle);
    v.field("shapeRadius", shapeRadius);
    v.field("sizeOverLifetime", sizeOverLifetime);
    v.field("colorOverLifetime", colorOverLifetime);
    v.field("simulationSpace", simulationSpace);
    v.field("material", materialAsset);
}

// A system enabled again while still emitting carries on with its cycle, but one that was stopped
// or has finished starts anew.
void ParticleSystem::onEnable() {
    if (playOnAwake && !emitting)
        play();
}

void ParticleSystem::onUpdate() {
    simulate(static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()));
}

void ParticleSystem::play() {
    if (emitting)
        return;
    // Not emitting means stopped or finished: either way a new cycle starts.
    cycleTime = 0;
    rateCarry = 0;
    emitting = true;
    stopped = false;
}

void ParticleSystem::stop(bool clearParticles) {
    emitting = false;
    // Tells a deliberate stop from a one-shot cycle running out, which isPlaying reports
    // differently while particles remain.
    stopped = true;
    if (clearParticles)
        live.clear();
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0)
        return;
    const Vec3 pull = kGravity * gravityModifier * dt;
    for (Particle& p : live) {
        p.age += dt;
        p.velocity += pull;
        p.position += p.velocity * dt;
    }
    // Removing the dead before emitting frees their places under maxParticles in the same frame.
    std::erase_if(live, [](const Particle& p) { return p.age >= p.lifetime; });

    // The lower bound also guarantees progress: a duration of zero would give steps of zero and
    // the loop below would never end.
    const float cycle = std::max(duration, kMinDuration);
    float remaining = dt;
    while (emitting && remaining > 0) {
        // Cuts the frame at the cycle's end. With a cycle of 5, a cycle time of 4.9 and a frame of
        // 0.3, the first step is 0.1 and a looping system spends the other 0.2 in the next cycle.
        const float step = std::min(remaining, cycle - cycleTime);
        const float from = cycleTime, to = cycleTime + step;
        // The start is included and the end is not, so a burst on the border of two steps fires
        // once. A burst timed at or past the cycle's end does not fire.
        for (const Burst& b : bursts)
            if (b.time >= from && b.time < to)
                emit(b.count);
        // Carries the fraction of a particle between steps. At 10 per second and steps of 0.016,
        // each adds 0.16; the seventh reaches 1.12, emits one and keeps 0.12.
        rateCarry += std::max(rateOverTime, 0.0f) * step;
        const int n = static_cast<int>(rateCarry);
        rateCarry -= static_cast<float>(n);
        emit(n);
        cycleTime = to;
        remaining -= step;
        if (cycleTime >= cycle) {
            if (looping)
                cycleTime = 0;
            else
                emitting = false;
        }
    }
}

// Adds up to `count` particles at age zero. Those beyond maxParticles are dropped, not postponed,
// as the caller has already taken them off the carry.
void ParticleSystem::emit(int count) {
    // The tangent is the sideways lean per unit forward, so 45 degrees gives 1. The clamp stays
    // short of 90, where it has no finite value.
    const float spread = portable::tan(std::clamp(shapeAngle, 0.0f, 89.0f) * kDeg2Rad);
    const Transform& t = transform();
    for (int i = 0; i < count && static_cast<int>(live.size()) < maxParticles; ++i) {
        Vec2 lean = Random::insideUnitCircle() * spread;
        Vec3 dir = Vec3{lean.x, lean.y, 1}.normalized();
        Vec2 disc = Random::insideUnitCircle() * shapeRadius;
        Particle p;
        p.position = {disc.x, disc.y, 0};
        p.velocity = dir * startSpeed;
        // World particles take the object's pose once, at birth; local ones are converted on each
        // read and so follow the object.
        if (simulationSpace == SimulationSpace::World) {
            p.position = t.transformPoint(p.position);
            p.velocity = t.transformDirection(p.velocity);
        }
        // Keeps the divisions by lifetime in sizeOf and colorOf away from zero.
        p.lifetime = std::max(startLifetime, 1e-3f);
        p.startSize = startSize;
        p.startColor = startColor;
        live.push_back(p);
    }
}

float ParticleSystem::sizeOf(const Particle& p) const {
    // A start size of 2 with a curve from 1 to 0.5 gives 2 * 0.75 = 1.5 at half life.
    float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.startSize * lerp(sizeOverLifetime.start, sizeOverLifetime.end, life);
}

Color ParticleSystem::colorOf(const Particle& p) const {
    float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const Color& a = colorOverLifetime.start;
    const Color& b = colorOverLifetime.end;
    Color tint{lerp(a.r, b.r, life), lerp(a.g, b.g, life), lerp(a.b, b.b, life),
               lerp(a.a, b.a, life)};
    return {p.startColor.r * tint.r, p.startColor.g * tint.g, p.startColor.b * tint.b,
            p.startColor.a * tint.a};
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position
                                                     : transform().transformPoint(p.position);
}

}  // namespace gs
