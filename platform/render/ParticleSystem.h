#pragma once

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <span>
#include <vector>

namespace gs {

// Emits particles into a cone along the object's facing axis: a steady rate plus bursts at
// set times of each cycle of `duration` seconds, looping or once. Each particle flies at the
// start speed, pulled by gravity times `gravityModifier`, and its size and colour follow
// linear curves over its life. Simulated once per frame in game time (or real time) with
// the game's random source, so a seeded run repeats exactly.
class ParticleSystem : public Renderer {
    GS_COMPONENT(ParticleSystem)
public:
    enum class SimulationSpace { Local, World };

    struct Burst {
        float time = 0;
        int count = 10;
        void fields(FieldVisitor& v) {
            v.field("time", time);
            v.field("count", count);
        }
    };
    // Multipliers of the start size at birth and at death.
    struct SizeOverLifetime {
        float start = 1, end = 1;
        void fields(FieldVisitor& v) {
            v.field("start", start);
            v.field("end", end);
        }
    };
    // Tints of the start colour at birth and at death.
    struct ColorOverLifetime {
        Color start = Color::white(), end = Color::white();
        void fields(FieldVisitor& v) {
            v.field("start", start);
            v.field("end", end);
        }
    };

    struct Particle {
        Vec3 position;  // in the simulation space
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float startSize = 1;
        Color startColor;
    };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&);

    void fields(FieldVisitor& v) override;
    void onEnable() override;
    void onUpdate() override;

    // Starts emitting at the start of a cycle; nothing while it emits already.
    void play();
    // Stops emitting; living particles fly on until they die unless `clear` is set.
    void stop(bool clear = false);
    void clear() { live.clear(); }
    // Advances the simulation by `seconds`, as one frame does.
    void simulate(float seconds);

    bool isEmitting() const { return emitting; }
    // Emitting, or done emitting on its own with particles still alive; false once stopped.
    bool isPlaying() const { return emitting || (!stopped && !live.empty()); }
    // Emitting or with particles still alive.
    bool isAlive() const { return emitting || !live.empty(); }
    size_t particleCount() const { return live.size(); }
    std::span<const Particle> particles() const { return live; }
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;
    // A particle's position in the world.
    Vec3 worldPosition(const Particle& p) const;

    Material* material() const { return materialAsset.get(); }
    bool hasContent() const override { return !live.empty(); }

    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    float gravityModifier = 0;
    int maxParticles = 1000;
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    float shapeAngle = 25;  // half-angle of the emission cone, degrees
    float shapeRadius = 0;  // radius of the emitting disc
    SizeOverLifetime sizeOverLifetime;
    ColorOverLifetime colorOverLifetime;
    SimulationSpace simulationSpace = SimulationSpace::Local;

private:
    void emit(int count);

    Asset<Material> materialAsset;
    std::vector<Particle> live;
    float cycleTime = 0;
    float rateCarry = 0;
    bool emitting = false;
    bool stopped = true;
};

std::span<const EnumName> enumNames(ParticleSystem::SimulationSpace);

}  // namespace gs
