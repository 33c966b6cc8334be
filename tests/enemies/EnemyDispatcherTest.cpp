/*
 * Runs a scheduled spawner of enemy aircraft in a headless engine and checks what it sends, when,
 * where and how strong. The timing tests build a dispatcher around a schedule, open its canStart
 * gate and run frames until a condition holds. Results are read from the "spawn" trace events,
 * from enemiesInFight() and from the game times at which onComplete fired. Other tests call
 * genPlane, scheduleFor or templatePath directly, or parse a small scene text to see which
 * schedules are accepted. The player has to exist before a dispatcher is made, because the helper
 * hands it over.
 */
#include "EnemyFixture.h"

#include "enemies/EnemyDispatcher.h"
#include "enemies/FlyEnemyBullet.h"
#include "enemies/FlyEnemyMissile.h"
#include "platform/core/Log.h"
#include "platform/data/SceneLoader.h"

#include <cmath>

using namespace gs;
using namespace gs::test;

namespace {

using Type = EnemyDispatcher::EnemyPlaneType;
using Entry = EnemyDispatcher::EnemyPlaneConfig;

class EnemyDispatcherTest : public EnemyTest {
protected:
    // The base part comes first because it starts the engine whose world receives the player. The
    // player is made without a box, so an aircraft weaving close by cannot crash it in the middle
    // of a test.
    void SetUp() override {
        EnemyTest::SetUp();
        makePlayer();
    }

    // Leaves canStart alone, so a test can still change fields or let time pass before it opens
    // the gate. The reference points to a component owned by the world, and the handler writes
    // into this fixture.
    EnemyDispatcher& makeDispatcher(std::vector<Entry> schedule, int maxPlaneCount = 3) {
        GameObject* o = world().createObject("EnemyDispatcher");
        auto* d = o->addComponent<EnemyDispatcher>();
        d->playerPlane = player;
        d->maxPlaneCount = maxPlaneCount;
        d->config = std::move(schedule);
        d->onComplete.add(*o, [this] { completions.push_back(now()); });
        return *d;
    }
    // The templates the dispatcher copied, in the order it copied them.
    std::vector<std::string> spawnedKinds() const {
        // Bullets and effects may be traced as spawns too, so the prefix picks out the aircraft:
        // "EnemyPlane/FlyEnemyENGINE" gives "ENGINE", while "EnemyPlane/Effects/Boom" is passed
        // over.
        std::vector<std::string> out;
        for (const auto& e : eventsOf("spawn")) {
            std::string path = e["template"];
            if (path.starts_with("EnemyPlane/FlyEnemy"))
                out.push_back(path.substr(std::string("EnemyPlane/FlyEnemy").size()));
        }
        return out;
    }
    // Uses the same filter as spawnedKinds, so an index means the same aircraft in both lists.
    std::vector<double> spawnTimes() const {
        std::vector<double> out;
        for (const auto& e : eventsOf("spawn"))
            if (std::string(e["template"]).starts_with("EnemyPlane/FlyEnemy"))
                out.push_back(e["t"]);
        return out;
    }
    // Keeps the aircraft in the fight for good: they never come close enough to slow down.
    static void holdInTheFight(const EnemyDispatcher& d) {
        // A distance is never below zero, so -1 cannot be reached. Only aircraft already in the
        // fight are changed, so this has to be called after the dispatch it is meant for.
        for (const Ref<FlyEnemy>& e : d.enemiesInFight())
            e->slowdownDis = -1;
    }

    // Game times at which onComplete fired, one per firing, so the size also shows a repeated
    // completion.
    std::vector<double> completions;
};

TEST_F(EnemyDispatcherTest, NothingComesBeforeTheGateAndTheFirstDispatchIsOneSecondAfterIt) {
    EnemyDispatcher& d = makeDispatcher({{Type::ENGINE, 0}});
    // Three seconds are well past the start delay, so a delay counted from creation instead of
    // from the gate would show up here.
    runFor(3);
    EXPECT_TRUE(spawnedKinds().empty());
    d.canStart = true;
    double opened = now();
    ASSERT_TRUE(runUntil([&] { return !spawnedKinds().empty(); }, 2));
    // A frame lasts 1/60 s, about 0.017 s, so the tolerance of 0.02 leaves room for the dispatch
    // to fall one frame late.
    EXPECT_NEAR(now() - opened, EnemyDispatcher::startDelay, 0.02);
    // An entry leaves config when it is dispatched. Other tests use the size of config to see how
    // far the schedule has got.
    EXPECT_TRUE(d.config.empty());
    ASSERT_EQ(d.enemiesInFight().size(), 1u);
    EXPECT_EQ(d.enemiesInFight()[0]->playerPlane.get(), player);
}

TEST_F(EnemyDispatcherTest, ThreeEntriesDueAtZeroAllComeInTheFirstDispatchFrameLastFirst) {
    EnemyDispatcher& d =
        makeDispatcher({{Type::ENGINE, 0}, {Type::BULLET, 0}, {Type::MISSILE, 0}}, 1);
    // Entries that are due are taken from the back of the schedule, so ENGINE, BULLET, MISSILE
    // come out reversed. The cap of 1 does not split a group that falls due together.
    d.canStart = true;
    ASSERT_TRUE(runUntil([&] { return !spawnedKinds().empty(); }, 2));
    EXPECT_EQ(spawnedKinds(), (std::vector<std::string>{"MISSILE", "BULLET", "ENGINE"}));
    std::vector<double> times = spawnTimes();
    // Game time stands still within a frame, so equal first and last stamps put all three spawns
    // in the same one.
    EXPECT_EQ(times.front(), times.back()) << "in one frame";
    ASSERT_EQ(d.enemiesInFight().size(), 3u) << "past the cap of 1";
    EXPECT_NE(dynamic_cast<FlyEnemyMissile*>(d.enemiesInFight()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<FlyEnemyBullet*>(d.enemiesInFight()[1].get()), nullptr);
    // A cast to FlyEnemy would also succeed for the two armed kinds, so the plain aircraft is told
    // by its type name.
    EXPECT_EQ(d.enemiesInFight()[2]->typeName(), "FlyEnemy");
    // The schedule is used up, but three aircraft are still in the fight, and that holds back the
    // win.
    EXPECT_FALSE(d.isWin());
}

TEST_F(EnemyDispatcherTest, AFullSkyPausesTheDispatchClockUntilAnAircraftLeaves) {
    // The three entries due at 0 fill the sky at once, so the clock stops near 0 with the BULLET
    // entry still needing its whole 10 s.
    EnemyDispatcher& d = makeDispatcher(
        {{Type::ENGINE, 0}, {Type::ENGINE, 0}, {Type::ENGINE, 0}, {Type::BULLET, 10}}, 3);
    d.canStart = true;
    ASSERT_TRUE(runUntil([&] { return d.enemiesInFight().size() == 3; }, 2));
    holdInTheFight(d);
    // Twice the 10 s the last entry waits for: a clock that kept running while the sky was full
    // would have sent it by now.
    runFor(20);
    ASSERT_EQ(d.config.size(), 1u) << "pending however long the three stay";
    EXPECT_EQ(spawnedKinds().size(), 3u);

    runFor(0.5);
    shootDown(*d.enemiesInFight()[0]);
    double freed = now();
    // No frame has run since the hit, so the place is freed by the death report and not by the
    // later removal of the object.
    EXPECT_EQ(d.enemiesInFight().size(), 2u) << "counted out at once";
    ASSERT_TRUE(runUntil([&] { return d.config.empty(); }, 11));
    EXPECT_NEAR(now() - freed, 10, 0.05) << "the clock counted only while there was room";
    EXPECT_EQ(spawnedKinds().back(), "BULLET");
}

TEST_F(EnemyDispatcherTest, AfterThePlayersDeathDueEntriesAreConsumedAndTheLastReportStillWins) {
    // ENGINE goes out first and MISSILE falls due 4 s later. The player dies about 1 s after the
    // first dispatch, so the second entry comes due with nobody left to chase.
    EnemyDispatcher& d = makeDispatcher({{Type::MISSILE, 4}, {Type::ENGINE, 0}});
    d.canStart = true;
    ASSERT_TRUE(runUntil([&] { return d.enemiesInFight().size() == 1; }, 2));
    runFor(1);
    killPlayer();
    ASSERT_TRUE(runUntil([&] { return d.config.empty(); }, 5));
    EXPECT_EQ(spawnedKinds(), (std::vector<std::string>{"ENGINE"})) << "consumed, nothing made";
    // An empty schedule is not enough to complete while the first aircraft is still in the fight.
    EXPECT_TRUE(completions.empty());

    // The report of the last aircraft completes the level inside this call, which is why the next
    // line can check it without running a frame.
    shootDown(*d.enemiesInFight()[0]);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(d.isWin());
    // The extra time would expose a second completion, for instance when the wreck itself is
    // removed.
    runFor(3);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(EnemyDispatcherTest, AnAircraftFlownAwayAndOneShotDownCountOutAlike) {
    EnemyDispatcher& d = makeDispatcher({{Type::ENGINE, 0}, {Type::ENGINE, 0}});
    d.canStart = true;
    ASSERT_TRUE(runUntil([&] { return d.enemiesInFight().size() == 2; }, 2));
    // References are taken now because the list shrinks as aircraft leave. A Ref also turns false
    // once its aircraft is destroyed, which the wait below relies on.
    Ref<FlyEnemy> leaving = d.enemiesInFight()[0];
    Ref<FlyEnemy> shot = d.enemiesInFight()[1];
    // Close enough to slow down at once and leave soon after.
    leaving->slowdownDis = 1000;
    leaving->slowdownTime = 0.5f;
    shot->slowdownDis = -1;
    // Half a second lets the aircraft finish growing. Its aim targets are switched off until then.
    runFor(0.5);
    shootDown(*shot);
    EXPECT_TRUE(completions.empty());
    // The aircraft breaks away after its 0.5 s of slowdown and is dismissed about 3 s after that,
    // so 5 s is enough. Only this second exit empties the fight and completes it.
    ASSERT_TRUE(runUntil([&] { return !leaving; }, 5));
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(EnemyDispatcherTest, AnEmptyScheduleEndsAfterThePauseWithoutEverCompleting) {
    EnemyDispatcher& d = makeDispatcher({});
    d.canStart = true;
    runFor(3);
    // The win flag and the event are separate: without an aircraft to leave the fight, isWin
    // becomes true but onComplete stays silent.
    EXPECT_TRUE(d.isWin());
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(spawnedKinds().empty());
}

struct PlacementCase {
    const char* name;
    // Euler angles in degrees, x for pitch and y for yaw.
    Vec3 playerAngles;
};

class SpawnPlacementTest : public EnemyDispatcherTest,
                           public ::testing::WithParamInterface<PlacementCase> {};

// The aircraft come up along the player's line of flight as it would be without the player's
// steering yaw, on the upper half of a circle across it, facing about -Z, unpitched.
TEST_P(SpawnPlacementTest, PlacesAndTurnsEachNewAircraft) {
    player->transform().setLocalEulerAngles(GetParam().playerAngles);
    EnemyDispatcher& d = makeDispatcher({});
    frames(1);
    // Read once, because no frame runs inside the loop and the player therefore stays where it is
    // for all 40 aircraft.
    const Vec3 from = player->transform().position();
    // A pitched line of flight covers less ground along Z. At a pitch of 20 degrees the factor is
    // about 0.94, so a maxDis of 160 reaches about 150 along Z. Yaw does not enter into it.
    const float shortening = std::cos(GetParam().playerAngles.x * kDeg2Rad);
    for (int i = 0; i < 40; ++i) {
        // Called directly, genPlane bypasses the gate, the schedule and the cap, so 40 random
        // placements can be sampled from one dispatcher.
        FlyEnemy* e = d.genPlane(Type::ENGINE);
        ASSERT_NE(e, nullptr);
        Vec3 offset = e->transform().position() - from;
        // Measured in the world XY plane. It has to equal the radius even when the player is
        // pitched, so pitch may not add height to the placement.
        float across = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        EXPECT_NEAR(across, d.randomRadius, 1e-3f);
        EXPECT_GE(offset.y, -1e-3f);
        EXPECT_GE(offset.z, d.minDis * shortening - 1e-3f);
        EXPECT_LE(offset.z, d.maxDis * shortening + 1e-3f);

        Vec3 forward = e->transform().forward();
        EXPECT_NEAR(forward.y, 0, 1e-5f) << "no pitch";
        // The heading is measured from +Z, so an aircraft facing -Z reads as 180 or -180.
        // Subtracting the absolute value from 180 folds both sides together: 170 and -170 are each
        // 10 degrees off.
        float yaw = std::atan2(forward.x, forward.z) * kRad2Deg;
        float fromBehind = 180 - std::fabs(yaw);
        EXPECT_LE(fromBehind, d.rotateY + 1e-3f) << "yaw within 180 +- rotateY";
        // The roll leans the up axis away from vertical by its own angle.
        EXPECT_GE(e->transform().up().y, std::cos(d.rotateZ * kDeg2Rad) - 1e-4f);
        EXPECT_EQ(e->playerPlane.get(), player);
    }
    EXPECT_EQ(d.enemiesInFight().size(), 40u);
}

// The yaw of 330 is 30 degrees to the left written as a positive angle, so a steering yaw that
// wraps around is covered along with a small one.
INSTANTIATE_TEST_SUITE_P(Placements, SpawnPlacementTest,
                         ::testing::Values(PlacementCase{"Level", {0, 0, 0}},
                                           PlacementCase{"YawedRight", {0, 30, 0}},
                                           PlacementCase{"YawedLeft", {0, 330, 0}},
                                           PlacementCase{"PitchedAndYawed", {20, 40, 0}}),
                         [](const auto& param) { return std::string(param.param.name); });

// One dispatcher in a scene file, with the given schedule.
std::string sceneWith(std::string_view schedule) {
    // The schedule is pasted in as it stands, so it has to be valid JSON itself. The closing
    // brackets in the last piece match those opened here.
    return R"({"objects": [{"id": 1, "name": "Dispatcher", "components": [
        {"type": "EnemyDispatcher", "fields": {"config": )" +
           std::string(schedule) + "}}]}]}";
}

struct BadEntryCase {
    const char* name;
    // JSON text of two entries, the first valid and the second bad, so the error has to point at
    // index 1 and not merely at the list.
    const char* schedule;
};

class BadScheduleTest : public EnemyDispatcherTest,
                        public ::testing::WithParamInterface<BadEntryCase> {};

TEST_P(BadScheduleTest, ASceneNamingNoAircraftTypeFailsToLoadNamingTheEntry) {
    auto file = SceneLoader::parse(sceneWith(GetParam().schedule), "resources/scenes/GameAir.json");
    // Has to stop the test on failure, since the checks below read an error that exists only when
    // parsing was refused.
    ASSERT_FALSE(file.ok());
    EXPECT_NE(file.error().find("resources/scenes/GameAir.json"), std::string::npos)
        << file.error();
    EXPECT_NE(file.error().find("object 'Dispatcher' component 'EnemyDispatcher'"),
              std::string::npos)
        << file.error();
    EXPECT_NE(file.error().find("config[1]"), std::string::npos) << file.error();
    EXPECT_NE(file.error().find("expected one of MISSILE, ENGINE, BULLET"), std::string::npos)
        << file.error();
}

// NONE is a real enumerator but is refused like an unknown name. The number 2 is refused too,
// although it is the value of ENGINE: a file has to give the type by name.
INSTANTIATE_TEST_SUITE_P(
    Entries, BadScheduleTest,
    ::testing::Values(
        BadEntryCase{"None", R"([{"type": "ENGINE", "time": 0}, {"type": "NONE", "time": 1}])"},
        BadEntryCase{"Unknown", R"([{"type": "ENGINE", "time": 0}, {"type": "JET", "time": 1}])"},
        BadEntryCase{"Number", R"([{"type": "ENGINE", "time": 0}, {"type": 2, "time": 1}])"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EnemyDispatcherTest, AScheduleThatLoadsAndNamesEveryKindDispatchesThem) {
    auto file = SceneLoader::parse(
        sceneWith(R"([{"type": "MISSILE", "time": 0}, {"type": "ENGINE", "time": 2.5},
                      {"type": "BULLET", "time": 5}])"),
        "resources/scenes/GameAir.json");
    ASSERT_TRUE(file.ok()) << file.error();
    auto* d = file->roots[0]->getComponent<EnemyDispatcher>();
    // Has to hold before the entries are indexed. They keep the order of the file.
    ASSERT_EQ(d->config.size(), 3u);
    EXPECT_EQ(d->config[1].type, Type::ENGINE);
    EXPECT_EQ(d->config[1].time, 2.5f);
    EXPECT_EQ(d->config[2].type, Type::BULLET);
    EXPECT_EQ(d->maxPlaneCount, 3) << "defaults stand where the file is silent";
    EXPECT_EQ(d->maxDis, 160);
}

// Left out, the type keeps NONE: the file is refused when it is read, naming the entry.
TEST_F(EnemyDispatcherTest, AnEntryWithoutATypeFailsTheSceneFile) {
    auto file = SceneLoader::parse(sceneWith(R"([{"type": "ENGINE", "time": 0}, {"time": 1}])"),
                                   "resources/scenes/GameAir.json");
    ASSERT_FALSE(file.ok());
    // The message gives both index and time, in the same words the dispatcher logs for a schedule
    // built in code.
    EXPECT_NE(file.error().find("component 'EnemyDispatcher': schedule entry 1 (time 1) has no "
                                "aircraft type"),
              std::string::npos)
        << file.error();
}

// A schedule built by code skips the loader; the dispatcher says so and sends nothing rather
// than fail mid-level.
TEST_F(EnemyDispatcherTest, ACodeBuiltScheduleWithoutATypeSendsNothing) {
    // Built outside the world so that config is already filled when addRoot brings the object in.
    // The check reports during that call, so the log capture has to be open before it.
    auto owned = std::make_unique<GameObject>("Dispatcher");
    auto* d = owned->addComponent<EnemyDispatcher>();
    d->config = {{Type::ENGINE, 0}, {Type::NONE, 1}};
    log::Capture log;
    world().addRoot(std::move(owned));
    EXPECT_TRUE(log.contains(
        "EnemyDispatcher 'Dispatcher': schedule entry 1 (time 1) has no aircraft type; the "
        "dispatcher sends nothing"));
    EXPECT_FALSE(d->scheduleValid());
    // Player and gate are both supplied, so the refused schedule is the only thing left to hold
    // the dispatcher back. The valid ENGINE entry at index 0 is held back with the bad one.
    d->playerPlane = player;
    d->canStart = true;
    runFor(3);
    EXPECT_TRUE(spawnedKinds().empty());
}

TEST(EnemyPlaneTypeTest, TemplatePathsFollowTheTypeNames) {
    EXPECT_EQ(EnemyDispatcher::templatePath(Type::MISSILE), "EnemyPlane/FlyEnemyMISSILE");
    EXPECT_EQ(EnemyDispatcher::templatePath(Type::ENGINE), "EnemyPlane/FlyEnemyENGINE");
    EXPECT_EQ(EnemyDispatcher::templatePath(Type::BULLET), "EnemyPlane/FlyEnemyBULLET");
    EXPECT_EQ(EnemyDispatcher::templatePath(Type::NONE), std::nullopt);
    // A value outside the enumeration gets no path, just like NONE, so callers have one case to
    // handle.
    EXPECT_EQ(EnemyDispatcher::templatePath(static_cast<Type>(9)), std::nullopt);
    // The numeric values are pinned, so inserting or reordering an enumerator fails here.
    EXPECT_EQ(static_cast<int>(Type::NONE), 0);
    EXPECT_EQ(static_cast<int>(Type::MISSILE), 1);
    EXPECT_EQ(static_cast<int>(Type::ENGINE), 2);
    EXPECT_EQ(static_cast<int>(Type::BULLET), 3);
}

// A difficulty row gives the schedule: its count, its spacing, and the carriers and gunners
// spread through it by their shares, plain aircraft first.
TEST_F(EnemyDispatcherTest, ADifficultyRowGivesTheScheduleWithTheArmedAircraftSpreadThroughIt) {
    struct Case {
        int enemies;
        float missileShare, gunnerShare;
        std::string kinds;  // M, E, B in schedule order
    };
    // In the first row 0.25 of 8 gives two carriers, in the fourth and eighth places, each with a
    // gunner just before it. In the last row half a share of a single aircraft arms nothing, so it
    // stays plain.
    const Case cases[] = {
        {8, 0.25f, 0.34f, "EEBMEEBM"}, {4, 0, 0, "EEEE"}, {3, 1, 0, "MMM"}, {5, 0, 1, "BBBBB"},
        {1, 0.5f, 0.5f, "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        LevelDifficulty row;
        row.enemies = c.enemies;
        row.missileShare = c.missileShare;
        row.gunnerShare = c.gunnerShare;
        row.spacing = 2.5f;
        std::string kinds;
        std::vector<Entry> schedule = EnemyDispatcher::scheduleFor(row);
        for (size_t i = 0; i < schedule.size(); ++i) {
            // The first letters M, E and B differ, so one character identifies the kind.
            kinds += EnemyDispatcher::planeTypeName(schedule[i].type)[0];
            // Entry i is due at i times the spacing: 0, 2.5, 5 and so on, up to 17.5 for the
            // eighth.
            EXPECT_FLOAT_EQ(schedule[i].time, 2.5f * static_cast<float>(i));
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

// The aircraft a tuned dispatcher sends fly, fire and hurt by the row's factors over their
// templates; the cap is the row's.
TEST_F(EnemyDispatcherTest, ATunedDispatcherSendsAircraftWithTheRowsStrength) {
    LevelDifficulty row;
    row.enemies = 3;
    row.inSky = 5;
    // With no spacing all three entries are due at once, and the cap of 5 leaves room for them, so
    // one dispatch sends the whole schedule.
    row.spacing = 0;
    row.missileShare = 1.0f / 3;
    row.gunnerShare = 0.5f;
    row.speed = 1.5f;
    row.fireRate = 2;
    row.damage = 3;
    EnemyDispatcher& d = makeDispatcher({});
    d.tune(row);
    EXPECT_EQ(d.maxPlaneCount, 5);
    ASSERT_EQ(d.config.size(), 3u);
    d.canStart = true;
    ASSERT_TRUE(runUntil([&] { return d.enemiesInFight().size() == 3; }, 2));
    // The untuned values are read from the templates themselves. The handles stay in scope because
    // the component pointers below lead into what they hold.
    auto plainTemplate = Templates::load("EnemyPlane/FlyEnemyENGINE");
    auto gunnerTemplate = Templates::load("EnemyPlane/FlyEnemyBULLET");
    auto carrierTemplate = Templates::load("EnemyPlane/FlyEnemyMISSILE");
    const auto* basePlain = plainTemplate.get()->getComponent<FlyEnemy>();
    const auto* baseGunner = gunnerTemplate.get()->getComponent<FlyEnemyBullet>();
    const auto* baseCarrier = carrierTemplate.get()->getComponent<FlyEnemyMissile>();
    // One bit for each kind: 1 gunner, 2 carrier, 4 plain.
    int seen = 0;
    for (const Ref<FlyEnemy>& e : d.enemiesInFight()) {
        if (auto* gunner = dynamic_cast<FlyEnemyBullet*>(e.get())) {
            EXPECT_FLOAT_EQ(gunner->flySpeed, baseGunner->flySpeed * 1.5f);
            EXPECT_FLOAT_EQ(gunner->shootSpeed, baseGunner->shootSpeed * 2);
            EXPECT_FLOAT_EQ(gunner->bulletDamage, baseGunner->bulletDamage * 3);
            seen |= 1;
        } else if (auto* carrier = dynamic_cast<FlyEnemyMissile*>(e.get())) {
            // A fire rate of 2 doubles the gunner's shootSpeed but halves this value, because it
            // is a time between shots and not a rate.
            EXPECT_FLOAT_EQ(carrier->missileShootTime, baseCarrier->missileShootTime / 2);
            EXPECT_FLOAT_EQ(carrier->missileDamage, baseCarrier->missileDamage * 3);
            seen |= 2;
        } else {
            EXPECT_FLOAT_EQ(e->flySpeed, basePlain->flySpeed * 1.5f);
            seen |= 4;
        }
    }
    // 1 + 2 + 4 is reached only if each branch ran, and with three aircraft in the fight that
    // means one of each.
    EXPECT_EQ(seen, 7) << "one of each kind";
    // The templates themselves stay as they were for the next level.
    EXPECT_FLOAT_EQ(Templates::load("EnemyPlane/FlyEnemyBULLET")
                        .get()
                        ->getComponent<FlyEnemyBullet>()
                        ->bulletDamage,
                    baseGunner->bulletDamage);
}

}  // namespace
