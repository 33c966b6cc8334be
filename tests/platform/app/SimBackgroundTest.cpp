#include "platform/app/Host.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/time/Time.h"
#include "tests/platform/device/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace gs;

namespace {

// Notes what reaches a behaviour of the game while the sim is sent to the background.
class BackgroundProbe final : public Behaviour {
    GS_COMPONENT(BackgroundProbe)
public:
    struct Note {
        bool paused;
        double realtime;
        int64_t frame;
    };
    static inline std::vector<Note> notes;
    static inline std::vector<int64_t> updates;

    void onUpdate() override { updates.push_back(Time::frameCount()); }
    void onApplicationPause(bool paused) override {
        notes.push_back({paused, Time::realtimeSinceStartup(), Time::frameCount()});
    }
};

class SimBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        BackgroundProbe::notes.clear();
        BackgroundProbe::updates.clear();
        // The game's components are not registered here, so the run starts in an empty scene
        // of its own, with the game's physics settings: only the probe matters.
        const std::filesystem::path resources = folder.path() / "resources";
        std::filesystem::create_directories(resources / "scenes");
        std::filesystem::create_directory_symlink(Resources::root() / "settings",
                                                  resources / "settings");
        std::ofstream(resources / "scenes.json") << R"(["Empty"])";
        std::ofstream(resources / "scenes" / "Empty.json") << R"({"objects": []})";
        gameResources = Resources::root();
        Resources::setRoot(resources);
        setup.firstScene = "Empty";
        setup.start = [](Engine& engine, const HostOptions&) {
            GameObject* probe = engine.world().createObject("Probe");
            probe->keepAcrossScenes();
            probe->addComponent<BackgroundProbe>();
        };
    }
    void TearDown() override { Resources::setRoot(gameResources); }

    int runWith(const std::string& script, double seconds) {
        std::ofstream(folder.path() / "input.txt") << script;
        HostOptions options;
        options.mode = "sim";
        options.seconds = seconds;
        options.fps = 50;
        options.inputPath = (folder.path() / "input.txt").string();
        options.dataDir = (folder.path() / "data").string();
        return runSimulation(options, setup);
    }

    test::TempFolder folder;
    GameSetup setup;
    std::filesystem::path gameResources;
};

// Between pause and resume no frame runs while the real clock goes on, and the script's
// times count on that clock: "10 pause" then "71 resume" is an absence of 61 s.
TEST_F(SimBackgroundTest, PauseAndResumeAreAnAbsenceOnTheRealClock) {
    ASSERT_EQ(runWith("10 pause\n71 resume\n", 12), 0);
    const auto& notes = BackgroundProbe::notes;
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(notes[0].paused);
    EXPECT_FALSE(notes[1].paused);
    EXPECT_NEAR(notes[0].realtime, 10, 0.03);
    EXPECT_NEAR(notes[1].realtime - notes[0].realtime, 61, 1e-6);
    EXPECT_EQ(notes[1].frame, notes[0].frame) << "the game did not step in the background";
    const auto& updates = BackgroundProbe::updates;
    ASSERT_FALSE(updates.empty());
    for (size_t i = 1; i < updates.size(); ++i)
        EXPECT_EQ(updates[i], updates[i - 1] + 1) << "frames go on from where they stopped";
    // 12 s of game time at 50 frames a second, none of them lost to the absence.
    EXPECT_EQ(updates.back(), 600);
}

// A script that leaves the game in the background ends the run: nothing more can happen.
TEST_F(SimBackgroundTest, StayingInTheBackgroundEndsTheRun) {
    ASSERT_EQ(runWith("2 pause\n", 30), 0);
    ASSERT_EQ(BackgroundProbe::notes.size(), 1u);
    EXPECT_LE(BackgroundProbe::updates.back(), 101);
}

}  // namespace
