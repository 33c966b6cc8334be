/*
 * Steps particle systems and a trail by known amounts and compares what is alive with counts
 * worked out from rate, lifetime and time. Some tests call simulate directly for exact steps,
 * others run engine frames, which also bring in the time scale. makeParticles starts a system with
 * no steady emission and a long lifetime, so a test turns on just what it measures.
 */
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"

#include <gtest/gtest.h>

using namespace gs;

namespace {

class EffectsTest : public testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    ParticleSystem* makeParticles() {
        GameObject* o = engine.world().createObject("Smoke");
        auto* ps = o->addComponent<ParticleSystem>();
        ps->rateOverTime = 0;
        ps->startLifetime = 10;
        return ps;
    }
    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i)
            engine.frame(dt);
    }

    Engine engine;
};

TEST_F(EffectsTest, BurstsFireAtTheirTimesOnceOrEveryCycle) {
    ParticleSystem* ps = makeParticles();
    ps->looping = false;
    ps->duration = 1;
    ps->bursts = {{0, 5}, {0.5f, 3}};
    // Clears any particles and starts the clock anew, so the bursts just assigned are counted from
    // time 0.
    ps->stop(true);
    ps->play();

    ps->simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 5u);
    // Time is now 0.6, past the second burst: 5 + 3. The next step reaches 1.1, past the duration
    // of 1.
    ps->simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 8u);
    ps->simulate(0.5f);
    EXPECT_FALSE(ps->isEmitting()) << "a system that plays once stops at the end of its duration";
    EXPECT_TRUE(ps->isPlaying()) << "until its particles are gone";
    EXPECT_TRUE(ps->isAlive());
    ps->simulate(5);
    EXPECT_EQ(ps->particleCount(), 8u);

    ps->looping = true;
    ps->duration = 0.5f;
    ps->bursts = {{0, 2}};
    ps->stop(true);
    EXPECT_FALSE(ps->isAlive());
    ps->play();
    for (int i = 0; i < 12; ++i)
        ps->simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 6u) << "bursts at 0, 0.5 and 1.0";
}

TEST_F(EffectsTest, RateEmitsEvenlyAndParticlesDieAtTheirLifetime) {
    ParticleSystem* ps = makeParticles();
    ps->rateOverTime = 30;
    ps->startLifetime = 0.5f;
    frames(30);
    EXPECT_NEAR(static_cast<double>(ps->particleCount()), 15, 1) << "half a second's worth";
    frames(60);
    EXPECT_NEAR(static_cast<double>(ps->particleCount()), 15, 1) << "as many die as are born";

    // An explicit stop ends isPlaying at once, even with particles left, unlike a system that
    // reaches the end of its duration.
    ps->stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isAlive());
    frames(31);
    EXPECT_FALSE(ps->isAlive()) << "the last ones died half a second after the stop";

    // Half a second at this rate would give about 15, so the cap of 4 is what holds the count.
    ps->maxParticles = 4;
    ps->play();
    frames(30);
    EXPECT_EQ(ps->particleCount(), 4u);
}

TEST_F(EffectsTest, SizeColourAndMotionFollowTheirCurves) {
    ParticleSystem* ps = makeParticles();
    ps->startLifetime = 2;
    ps->startSpeed = 4;
    ps->startSize = 3;
    ps->startColor = {1, 0.5f, 1, 1};
    ps->shapeAngle = 0;
    ps->sizeOverLifetime = {1, 0};
    ps->colorOverLifetime = {{1, 1, 1, 1}, {1, 1, 0, 0}};
    ps->simulationSpace = ParticleSystem::SimulationSpace::World;
    ps->transform().setPosition({0, 10, 0});
    ps->transform().setEulerAngles({0, 90, 0});  // facing +X
    ps->bursts = {{0, 1}};
    ps->stop(true);
    ps->play();
    // The short step only brings the particle into being, with age 0 at its end; the next makes it
    // 1 second old, half of its 2. So its size is 3 * 0.5, and at speed 4 it has gone 4 units
    // along +X from (0, 10, 0).
    ps->simulate(0.01f);
    ps->simulate(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(ps->sizeOf(p), 3 * 0.5f, 1e-5f);
    Color c = ps->colorOf(p);
    EXPECT_NEAR(c.g, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f);
    EXPECT_TRUE(nearlyEqual(ps->worldPosition(p), {4, 10, 0}, 1e-3f));

    // World-space particles stay where they were born when the emitter moves.
    ps->transform().setPosition({100, 0, 0});
    EXPECT_TRUE(nearlyEqual(ps->worldPosition(p), {4, 10, 0}, 1e-3f));
}

TEST_F(EffectsTest, ParticlesRepeatExactlyWithTheSameSeed) {
    auto run = [&] {
        Random::seed(42);
        ParticleSystem* ps = makeParticles();
        ps->rateOverTime = 50;
        ps->shapeRadius = 2;
        frames(20);
        std::vector<Vec3> out;
        for (const auto& p : ps->particles())
            out.push_back(ps->worldPosition(p));
        // Random is shared, so the first system has to be gone before the second run, or both
        // would draw from the same sequence.
        engine.world().destroy(ps->gameObject());
        engine.frame(kFrame);
        return out;
    };
    auto first = run();
    auto second = run();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(EffectsTest, UnscaledParticlesKeepGoingWhileTheGameIsPaused) {
    ParticleSystem* game = makeParticles();
    ParticleSystem* menu = makeParticles();
    game->rateOverTime = menu->rateOverTime = 60;
    menu->useUnscaledTime = true;
    Time::setTimeScale(0);
    frames(30);
    EXPECT_EQ(game->particleCount(), 0u);
    EXPECT_NEAR(static_cast<double>(menu->particleCount()), 30, 1);
}

TEST_F(EffectsTest, TrailsLayPointsAsTheyMoveAndDropThemWhenOld) {
    GameObject* o = engine.world().createObject("Missile");
    auto* trail = o->addComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 1;
    for (int i = 0; i < 30; ++i) {
        o->transform().setPosition({i * 0.5f, 0, 0});
        engine.frame(kFrame);
    }
    // Every other frame moved the object a whole unit from the last point; those of the
    // last half second remain.
    EXPECT_EQ(trail->points().size(), 15u);
    // At half a unit a frame the even frames lay points, 0 to 14, and the last frame at 14.5 is
    // too near to add one. The oldest point is 29 frames old, just inside the half second.
    EXPECT_EQ(trail->points().back().position, (Vec3{14, 0, 0}));
    EXPECT_NEAR(trail->widthAt(0.5f), 0.5f, 1e-6f);

    trail->emitting = false;
    // The newest point was laid one frame before the end of the first loop, so 31 more frames
    // outlast its half second.
    for (int i = 0; i < 31; ++i)
        engine.frame(kFrame);
    EXPECT_TRUE(trail->points().empty());
    EXPECT_FALSE(trail->hasContent());
}

}  // namespace
