// The road of one shot through the combat test scene, as a player plays it: the finger goes
// down with the sight on a target of 100 hit points, and the first bullet brings it down.

#include "combat/Bullet.h"
#include "platform/core/Log.h"
#include "tests/combat/CombatFixture.h"

#include <vector>

namespace gs {
namespace {

using test::CombatTest;

class ShotScenarioTest : public CombatTest {};

TEST_F(ShotScenarioTest, OnePressOnATargetOfHundredHitPointsBringsItDownWithTheFirstBullet) {
    loadCombatScene();
    ASSERT_EQ(zone->Hp, 100);
    ASSERT_EQ(plane->bulletDamage, 100);
    GameObject& smokeAnchor = *world().findByPath("Target/SmokeAnchor");
    Ref<GameObject> zoneObject(&zone->gameObject());
    std::vector<double> deaths;
    zone->onDead.add([&deaths](FireRaycastTarget&) { deaths.push_back(Time::time()); });
    log::Capture log;

    frames(1);
    EXPECT_EQ(plane->sight->sprite(), plane->sightAim.get()) << "the target is under the sight";
    down();
    const double pressed = Time::time();
    EXPECT_EQ(plane->sight->sprite(), plane->sightAttack.get());

    for (int i = 0; i < 300 && zoneObject; ++i)
        frames(1);
    ASSERT_FALSE(zoneObject) << "the zone is gone";
    ASSERT_EQ(deaths.size(), 1u);

    auto bullets = spawnsOf("Combat/PlayerBullet");
    ASSERT_FALSE(bullets.empty());
    EXPECT_EQ(bullets.front()["t"].get<double>(), pressed) << "the left gun fired at once";
    EXPECT_EQ(spawnsOf("Combat/Effects/BulletHit").size(), 1u) << "one bullet reached it";
    // From the gun 1.5 units ahead of the aircraft to the zone's near face, 38 units ahead,
    // at 20 units per second.
    EXPECT_NEAR(deaths[0] - pressed, (38 - 1.5 - 0.3) / 20, 0.03);

    auto smoke = spawnsOf("Combat/Effects/Smoke");
    auto boom = spawnsOf("Combat/Effects/Explosion");
    ASSERT_EQ(smoke.size(), 1u);
    ASSERT_EQ(boom.size(), 1u);
    EXPECT_EQ(boom[0]["pos"], (nlohmann::json{0, 52, -40}));
    EXPECT_EQ(smoke[0]["t"], boom[0]["t"]);
    EXPECT_EQ(boom[0]["t"].get<double>(), deaths[0]) << "effects first, then onDead, same step";
    ASSERT_EQ(smokeAnchor.childCount(), 1u);
    EXPECT_EQ(smokeAnchor.child(0).name(), "Smoke");
    EXPECT_EQ(log.count("aaaa"), 1u);
    for (const auto& line : log.lines())
        EXPECT_LT(line.level, log::Level::Warn) << "a kill is no fault: " << line.text;

    frames(1);
    EXPECT_EQ(plane->sight->sprite(), plane->sightNormal.get()) << "nothing under the sight";
    EXPECT_FALSE(plane->inShoot);
    size_t fired = bullets.size();
    frames(60);
    EXPECT_EQ(spawnsOf("Combat/PlayerBullet").size(), fired) << "the finger is down, no target";
    EXPECT_TRUE(plane->inTouch);
}

}  // namespace
}  // namespace gs
