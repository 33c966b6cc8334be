/*
 * Plays ground levels and checks how targets die, how blasts spread, when the level is won and how
 * soldiers behave. Most tests build a small scene holding a LandController and a few targets at
 * known places; some load a shipped level scene instead. Destroying a target's zones kills the
 * target, which leaves the controller's list, and an emptied list wins the level. Times are
 * measured from the controller's first frame, so a built scene goes through loadLand before a test
 * waits for a moment or asks for win times.
 */
#include "platform/data/Assets.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "services/LocalizationManager.h"
#include "services/RemoteConfig.h"
#include "tests/levels/LevelFixture.h"

#include <map>

namespace gs {
namespace {

using test::LevelTest;

class LandLevelTest : public LevelTest {
protected:
    // A ground-attack scene: its controller and whatever `content` adds; then the controller's
    // first frame, the moment its win time counts from.
    void loadLand(float winTime, std::function<void(World&)> content) {
        loadBuilt("Land", [winTime, content](World& w) {
            // The controller is added before the content, and the targets are still counted,
            // because counting waits for its first frame.
            addController<LandController>(w).winTime = winTime;
            if (content)
                content(w);
        });
        frames(1);
        controller = world().findFirst<LandController>();
        ASSERT_NE(controller, nullptr);
        // That frame logs exactly one analytics event, whose time becomes the zero for the test. A
        // test that loads more than once must clear the log before each load, or this fails.
        ASSERT_EQ(eventsOf("analytics").size(), 1u);
        firstFrame = eventsOf("analytics")[0]["t"].get<double>();
    }
    LandTarget& target(std::string_view name) {
        return *world().findByPath(name)->getComponent<LandTarget>();
    }
    // Counts each target's death reports by name.
    void countDeaths() {
        // Covers the targets present at the time of the call, so it goes after the load and before
        // the first kill.
        for (LandTarget* t : world().findAll<LandTarget>())
            t->onDead.add(t->gameObject(),
                          [this](LandTarget& d) { ++deaths[d.gameObject().name()]; });
    }
    // Moments at which a win dialog was spawned, in seconds after the controller's first frame.
    std::vector<double> winTimes() const {
        std::vector<double> out;
        for (const auto& s : spawnsOf("Dialogs/win"))
            out.push_back(s["t"].get<double>() - firstFrame);
        return out;
    }

    LandController* controller = nullptr;
    double firstFrame = 0;
    std::map<std::string, int> deaths;
};

// The dialog follows three seconds after the last target falls: 4 + 3 = 7. The win time of 10 s
// must then neither delay it nor open a second one.
TEST_F(LandLevelTest, EveryTargetDownAtFourSecondsOpensTheWinDialogAtSevenAndWinTimeAddsNothing) {
    loadLand(10, [](World& w) {
        addTarget(w, "A", {0, 0, 50});
        addTarget(w, "B", {40, 0, 50}, 2);
        addTarget(w, "C", {-40, 0, 50});
    });
    EXPECT_EQ(controller->allTarget.size(), 3u);
    runUntil(firstFrame + 4);
    for (std::string_view name : {"A", "B", "C"})
        destroyZones(target(name));
    EXPECT_TRUE(controller->allTarget.empty());
    EXPECT_TRUE(controller->hasWin);
    runUntil(firstFrame + 8);
    auto wins = winTimes();
    ASSERT_EQ(wins.size(), 1u);
    // One frame of slack, as the dialog can only open on a frame and not at the exact moment.
    EXPECT_NEAR(wins[0], 7, kFrame + 1e-6);
    // Closed before the win time is up, it does not come back when that timer ends.
    DialogController::instance->CloseCurrentDialog();
    // Runs past 10 + 3 = 13 s, when a win by time would have shown its dialog.
    runUntil(firstFrame + 20);
    EXPECT_EQ(winTimes().size(), 1u) << "the win-time timer at 10 s opens nothing more";
    EXPECT_FALSE(DialogController::instance->IsDialogShowing());
}

TEST_F(LandLevelTest, WithNoTargetDestroyedTheLevelIsWonAtWinTimePlusThree) {
    // The same three-second delay follows the win time: 10 gives 13 and 4 gives 7. The first check
    // stops at 2.9 s after the win time, just short of it.
    for (float winTime : {10.0f, 4.0f}) {
        SCOPED_TRACE(winTime);
        events.clear();
        loadLand(winTime, [](World& w) { addTarget(w, "A", {0, 0, 50}); });
        runUntil(firstFrame + winTime + 2.9);
        EXPECT_TRUE(winTimes().empty());
        runUntil(firstFrame + winTime + 6);
        auto wins = winTimes();
        ASSERT_EQ(wins.size(), 1u);
        EXPECT_NEAR(wins[0], winTime + 3, kFrame + 1e-6);
    }
}

// The level's difficulty row caps the standing targets; the ones put away are the last the
// scene lists, are not counted, and the level is won when the standing ones are down.
TEST_F(LandLevelTest, TheDifficultyRowCapsTheStandingTargetsAndTheOthersArePutAway) {
    struct Case {
        int most;
        std::string standing;
    };
    // With four targets in the scene, a cap of 2 leaves A and B standing, while 4 and 60 both
    // leave all four: a cap above the number present changes nothing.
    for (const Case& c :
         {Case{2, "AB"}, Case{3, "ABC"}, Case{1, "A"}, Case{4, "ABCD"}, Case{60, "ABCD"}}) {
        SCOPED_TRACE(c.most);
        events.clear();
        RemoteConfig record;
        // A single row, default but for its target cap. The record has to be in place before the
        // load, as the controller applies it when it starts.
        record.difficulty = {LevelDifficulty{}};
        record.difficulty[0].groundTargets = c.most;
        RemoteConfig::Instance(record);
        loadLand(10, [](World& w) {
            addTarget(w, "A", {0, 0, 50});
            addTarget(w, "B", {20, 0, 50});
            addTarget(w, "C", {-20, 0, 50});
            addTarget(w, "D", {40, 0, 50});
        });
        std::string standing;
        // Builds a string of the names still active, in scene order, so that one comparison shows
        // both how many and which ones stand.
        for (std::string name : {"A", "B", "C", "D"})
            if (target(name).gameObject().activeSelf())
                standing += name;
        EXPECT_EQ(standing, c.standing);
        EXPECT_EQ(controller->allTarget.size(), c.standing.size());
        EXPECT_EQ(controller->groundTargets, static_cast<int>(c.standing.size()));
        for (char name : c.standing)
            destroyZones(target(std::string(1, name)));
        EXPECT_TRUE(controller->hasWin);
    }
    // The record is shared by the whole program, so it is dropped here to keep the cap out of
    // later tests.
    RemoteConfig::reset();
}

TEST_F(LandLevelTest, TargetsMadeAfterTheControllerAreNotCounted) {
    loadLand(10, [](World& w) { addTarget(w, "A", {0, 0, 50}); });
    // loadLand has already run the controller's first frame, in which the targets are counted, so
    // this one comes too late.
    addTarget(world(), "Late", {30, 0, 50});
    frames(1);
    destroyZones(target("A"));
    EXPECT_TRUE(controller->hasWin) << "the late target does not hold the win back";
}

TEST_F(LandLevelTest, ATargetWithSeveralZonesDiesOnlyWithTheLastOne) {
    loadLand(10, [](World& w) {
        addTarget(w, "Post", {0, 0, 50}, 3);
        addTarget(w, "Other", {60, 0, 50});
    });
    countDeaths();
    auto zones = target("Post").gameObject().getComponentsInChildren<FireRaycastTarget>();
    ASSERT_EQ(zones.size(), 3u);
    // Each hit of 100 is enough to destroy a zone. After two of the three the target still lives,
    // with one zone left in its list.
    zones[0]->onAttacked(100);
    zones[1]->onAttacked(100);
    frames(1);
    EXPECT_EQ(deaths["Post"], 0);
    EXPECT_EQ(target("Post").allFireRaycastTargets.size(), 1u);
    EXPECT_EQ(controller->allTarget.size(), 2u);
    zones[2]->onAttacked(100);
    // The death is reported within the hit itself, with no frame run in between.
    EXPECT_EQ(deaths["Post"], 1);
    EXPECT_TRUE(target("Post").gameObject().isDestroyed()) << "no wreck material: it vanishes";
    EXPECT_EQ(soundCount("Audio/targetLandExplod"), 1u);
    EXPECT_EQ(spawnsOf("EnemyPlane/Effects/Boom").size(), 1u);
    EXPECT_EQ(controller->allTarget.size(), 1u);
}

TEST_F(LandLevelTest, AWreckKeepsItsObjectAndWearsTheDeadMaterialOnEveryActiveMesh) {
    Asset<Material> wreck = Assets::load<Material>("Materials/Wreck");
    Asset<Material> paint = Assets::load<Material>("Materials/Painted");
    ASSERT_TRUE(wreck && paint);
    loadLand(10, [&](World& w) {
        LandTarget& t = addTarget(w, "Bunker", {0, 0, 50});
        t.deadMat = wreck;
        for (std::string name : {"Body", "Roof", "Hidden"}) {
            GameObject* part = w.createObject(name, &t.gameObject());
            part->addComponent<MeshRenderer>()->setMaterials({paint, paint});
            // Hidden is switched off to show that an inactive mesh is left alone: it keeps its two
            // paint materials, while Body and Roof end with the wreck material alone.
            part->setActive(name != "Hidden");
        }
    });
    destroyZones(target("Bunker"));
    frames(1);
    GameObject& bunker = target("Bunker").gameObject();
    EXPECT_FALSE(bunker.isDestroyed());
    for (std::string_view name : {"Body", "Roof"}) {
        const auto& m = bunker.findChild(name)->getComponent<MeshRenderer>()->materials();
        ASSERT_EQ(m.size(), 1u) << name;
        EXPECT_EQ(m[0].get(), wreck.get()) << name;
    }
    EXPECT_EQ(bunker.findChild("Hidden")->getComponent<MeshRenderer>()->materials().size(), 2u);
}

TEST_F(LandLevelTest, AnExplosiveTargetKillsANeighbourInReachAtOnce) {
    loadLand(10, [](World& w) {
        addTarget(w, "Tank", {0, 0, 50}, 1, true, 20);
        addTarget(w, "Hut", {12, 0, 50}, 2);
        addTarget(w, "Far", {60, 0, 50});
    });
    countDeaths();
    // Collected before the blast, because the hut's own list is emptied when it dies and the zones
    // could not be found through it afterwards.
    auto hutZones = target("Hut").gameObject().getComponentsInChildren<FireRaycastTarget>();
    // The tank's blast reaches 20 units: the hut at 12 dies in the same call although both its
    // zones were whole, and the target at 60 is left standing.
    destroyZones(target("Tank"));
    EXPECT_EQ(deaths["Tank"], 1);
    EXPECT_EQ(deaths["Hut"], 1);
    EXPECT_EQ(deaths["Far"], 0);
    EXPECT_EQ(soundCount("Audio/targetOilExplod"), 1u);
    EXPECT_EQ(soundCount("Audio/targetLandExplod"), 1u);
    EXPECT_EQ(spawnsOf("EnemyPlane/Effects/Boom").size(), 2u) << "each target's explosion";
    // The hut's zones go without smoke, explosion or report of their own.
    EXPECT_EQ(spawnsOf("Combat/Effects/Explosion").size(), 1u) << "only the tank's shot zone";
    for (FireRaycastTarget* z : hutZones)
        EXPECT_TRUE(z->gameObject().isDestroyed());
    EXPECT_TRUE(target("Hut").allFireRaycastTargets.empty());
    EXPECT_EQ(controller->allTarget.size(), 1u);
}

TEST_F(LandLevelTest, ABlastChainsThroughExplosiveNeighboursAndEveryTargetDiesOnce) {
    // The two tanks lie in each other's reach; the bunker only in the second tank's.
    loadLand(10, [](World& w) {
        // With a reach of 20, Tank1 gets to Tank2 at 15 but not to the bunker at 32. Tank2 is 32 -
        // 15 = 17 from the bunker and sets it off, and Far is 48 beyond that. Since the tanks also
        // reach each other, a target that could die twice would send the blast back and forth.
        addTarget(w, "Tank1", {0, 0, 50}, 1, true, 20);
        addTarget(w, "Tank2", {15, 0, 50}, 1, true, 20);
        addTarget(w, "Bunker", {32, 0, 50});
        addTarget(w, "Far", {80, 0, 50});
    });
    countDeaths();
    destroyZones(target("Tank1"));
    // Compares the whole map, so a target missing from it must have had no death at all, and none
    // may be counted twice.
    EXPECT_EQ(deaths, (std::map<std::string, int>{{"Tank1", 1}, {"Tank2", 1}, {"Bunker", 1}}));
    EXPECT_EQ(soundCount("Audio/targetOilExplod"), 2u);
    EXPECT_EQ(soundCount("Audio/targetLandExplod"), 1u);
    EXPECT_EQ(spawnsOf("EnemyPlane/Effects/Boom").size(), 3u);
    ASSERT_EQ(controller->allTarget.size(), 1u);
    EXPECT_EQ(controller->allTarget[0]->gameObject().name(), "Far");

    // A dead target is not set off again, by a blast or by a late report of its zone.
    target("Tank2").onDie();
    frames(2);
    EXPECT_EQ(deaths["Tank2"], 1);
    EXPECT_EQ(soundCount("Audio/targetOilExplod"), 2u);
}

TEST_F(LandLevelTest, OneShotTankInTheGroundLevelSetsOffTheDepotBesideIt) {
    loadScene("GameLand");
    frames(1);
    countDeaths();
    auto* land = world().findFirst<LandController>();
    const size_t standing = land->allTarget.size();
    // Shooting one tank starts the chain in the shipped scene, so this also pins down how its
    // objects are spaced. Moving the tanks or the bunkers there can break the checks below.
    destroyZones(target("FuelTank1"));
    EXPECT_EQ(deaths["FuelTank1"], 1);
    EXPECT_EQ(deaths["FuelTank2"], 1) << "the first tank's blast reaches the second";
    EXPECT_EQ(deaths["Bunker1"], 1) << "only the second tank's blast reaches the bunker";
    EXPECT_EQ(deaths["Bunker2"], 0);
    EXPECT_EQ(deaths["FuelTank3"], 0);
    // At least three targets must be gone, the two tanks and the bunker, with others still
    // standing so that the level isn't won by one shot.
    EXPECT_LT(land->allTarget.size(), standing - 2);
    EXPECT_FALSE(land->allTarget.empty());
}

TEST_F(LandLevelTest, TheHudShowsTheLevelAndTheTargetsLeftAsTheyFallInEitherLanguage) {
    loadScene("GameLand");
    frames(1);
    auto text = [this](const char* path) {
        return world().findByPath(path)->getComponent<Text>()->text();
    };
    auto* land = world().findFirst<LandController>();
    EXPECT_EQ(text("HUD/LevelNumber"), "Level 1");
    // Compared with the controller's own count and not a fixed number, so the scene can gain or
    // lose targets without breaking this.
    EXPECT_EQ(text("HUD/Left"), "Targets left: " + std::to_string(land->allTarget.size()));
    destroyZones(target("FuelTank1"));
    // The text catches up with the count on the next frame, and likewise after the language
    // change.
    frames(1);
    ASSERT_LT(land->allTarget.size(), 10u) << "the tank took its neighbours with it";
    EXPECT_EQ(text("HUD/Left"), "Targets left: " + std::to_string(land->allTarget.size()));
    LocalizationManager::Instance().setLanguage("Chinese");
    frames(1);
    EXPECT_EQ(text("HUD/LevelNumber"), "第1关");
    EXPECT_EQ(text("HUD/Left"), "剩余目标：" + std::to_string(land->allTarget.size()));
}

TEST_F(LandLevelTest, TheRotateLevelTurnsItsTargetsAboutTheirPlatforms) {
    loadScene("GameRotate");
    frames(1);
    for (std::string_view name : {"Turntable1/FuelTank1", "Turntable2/Bunker3"}) {
        SCOPED_TRACE(name);
        Transform& t = target(name).transform();
        // The target is a child of its platform, so the parent's position is the centre it should
        // circle.
        const Vec3 centre = t.parent()->position();
        const Vec3 before = t.position();
        runFor(2);
        const Vec3 after = t.position();
        EXPECT_GT(distance(before, after), 1) << "it moves round";
        // An unchanged distance to the centre together with an unchanged height means a circle in
        // the horizontal plane.
        EXPECT_NEAR(distance(centre, before), distance(centre, after), 1e-3f);
        EXPECT_NEAR(before.y, after.y, 1e-3f) << "the platform turns about the vertical";
        EXPECT_NEAR(t.up().y, 1, 1e-4f) << "and the target stands upright on it";
    }
}

class SoldierTest : public LandLevelTest {
protected:
    // A soldier as the level scenes build one: Soldier, LandTarget and a zone with its own
    // kinematic body, with the soldier animator on a model below.
    static Soldier& addSoldier(World& w, std::string name, Vec3 position, float yaw = 0) {
        LandTarget& t = addTarget(w, std::move(name), position);
        GameObject& o = t.gameObject();
        // Turns the whole object, its zone and model included, since those are its children.
        o.transform().setRotation(Quat::euler(0, yaw, 0));
        GameObject* zone = o.findChild("Zone");
        auto* body = zone->addComponent<Rigidbody>();
        // Kinematic and without gravity, so physics does not push or drop the zone and it stays
        // with the soldier as he moves.
        body->isKinematic = true;
        body->useGravity = false;
        w.createObject("Model", &o);
        auto* anim = o.addComponent<Animator>();
        anim->setController(Assets::load<AnimatorController>("Levels/Animation/SoldierAnimator"));
        auto* s = o.addComponent<Soldier>();
        // Soldier does not look for its animator here; it is handed over, as a scene would set it.
        s->animator = anim;
        return *s;
    }
    Soldier& soldier(std::string_view name) {
        return *world().findByPath(name)->getComponent<Soldier>();
    }
};

// Soldiers stand for five seconds and then run at 4 units a second, so by 8 s they have covered (8
// - 5) * 4 = 12 units.
TEST_F(SoldierTest, ASoldierStandsForItsIdleTimeThenRunsAtItsSpeed) {
    loadLand(60, [](World& w) {
        addSoldier(w, "Ahead", {0, 0, 50});
        // Its heading is turned twice: 45 degrees of yaw make it run along +X.
        addSoldier(w, "Turned", {20, 0, 50}, 45);
    });
    const Vec3 ahead = soldier("Ahead").transform().position();
    const Vec3 turned = soldier("Turned").transform().position();
    // Just short of the five seconds, when the soldier must still be exactly where it started.
    runUntil(firstFrame + 4.9);
    EXPECT_FALSE(soldier("Ahead").inRun);
    EXPECT_EQ(soldier("Ahead").transform().position(), ahead);
    EXPECT_EQ(soldier("Ahead").animator->currentStateName(), "Idle");
    runUntil(firstFrame + 8);
    EXPECT_TRUE(soldier("Ahead").inRun);
    EXPECT_EQ(soldier("Ahead").animator->currentStateName(), "Run");
    const Vec3 ran = soldier("Ahead").transform().position() - ahead;
    // Allows two frames of travel at 4 units a second, because the start of the run and the moment
    // of reading each fall on a frame.
    EXPECT_NEAR(ran.z, 3 * 4, 4 * 2 * kFrame);
    EXPECT_NEAR(ran.x, 0, 1e-4f);
    const Vec3 ranTurned = soldier("Turned").transform().position() - turned;
    // A yaw of 45 applied twice gives 90 degrees, so the whole 12 units show up on X and none on
    // Z.
    EXPECT_NEAR(ranTurned.x, 3 * 4, 4 * 2 * kFrame);
    EXPECT_NEAR(ranTurned.z, 0, 1e-3f);
}

TEST_F(SoldierTest, ASoldierKilledBeforeRunningNeverRunsEvenAsAWreck) {
    loadLand(60, [](World& w) {
        Soldier& s = addSoldier(w, "Early", {0, 0, 50});
        // With a wreck material the object outlives its death, so there is still a soldier to look
        // at afterwards.
        s.gameObject().getComponent<LandTarget>()->deadMat =
            Assets::load<Material>("Materials/Wreck");
    });
    const Vec3 at = soldier("Early").transform().position();
    runUntil(firstFrame + 2);
    destroyZones(*world().findByPath("Early")->getComponent<LandTarget>());
    // Well past the five seconds at which a living soldier would have started to run.
    runUntil(firstFrame + 12);
    Soldier& s = soldier("Early");
    EXPECT_FALSE(s.inRun);
    EXPECT_EQ(s.transform().position(), at);
    EXPECT_FALSE(s.animator->enabled());
    EXPECT_EQ(s.animator->currentStateName(), "Idle");
}

TEST_F(SoldierTest, ASoldierKilledWhileRunningStopsAndItsBodiesComeToRest) {
    loadLand(60, [](World& w) {
        Soldier& s = addSoldier(w, "Runner", {0, 0, 50});
        s.gameObject().getComponent<LandTarget>()->deadMat =
            Assets::load<Material>("Materials/Wreck");
        // A body on the soldier itself, besides the zone's. Gravity is off so that the velocity
        // set below is the only thing that could move it.
        s.gameObject().addComponent<Rigidbody>()->useGravity = false;
    });
    runUntil(firstFrame + 6);
    // A reference can be held across the kill because the wreck material keeps the object in the
    // scene.
    Soldier& s = soldier("Runner");
    ASSERT_TRUE(s.inRun);
    auto* body = s.gameObject().getComponent<Rigidbody>();
    // Gives the body a speed of its own, so the zero checked after the kill shows that dying
    // stopped it and not that it was never moving.
    body->setVelocity({0, 0, 3});
    destroyZones(*s.gameObject().getComponent<LandTarget>());
    EXPECT_FALSE(s.inRun);
    EXPECT_FALSE(s.animator->enabled());
    EXPECT_EQ(body->velocity(), Vec3::zero());
    const Vec3 at = s.transform().position();
    // Two more seconds show that neither the run nor the body carries the wreck on.
    runFor(2);
    EXPECT_EQ(s.transform().position(), at);
}

TEST_F(SoldierTest, AnExplosiveSoldierSetsNothingOffAndMakesNoSound) {
    loadLand(60, [](World& w) {
        Soldier& s = addSoldier(w, "Sapper", {0, 0, 50});
        // Marked explosive like a tank, with a hut 5 units away, yet a soldier's death must spread
        // nothing: the hut lives and neither explosion sound is played.
        s.gameObject().getComponent<LandTarget>()->canBoom = true;
        addTarget(w, "Hut", {5, 0, 50});
    });
    countDeaths();
    destroyZones(*world().findByPath("Sapper")->getComponent<LandTarget>());
    EXPECT_EQ(deaths["Sapper"], 1);
    EXPECT_EQ(deaths["Hut"], 0);
    EXPECT_EQ(soundCount("Audio/targetOilExplod") + soundCount("Audio/targetLandExplod"), 0u);
    EXPECT_EQ(spawnsOf("EnemyPlane/Effects/Boom").size(), 1u) << "its own explosion shows";
}

}  // namespace
}  // namespace gs
