#include "ScenarioSupport.h"

#include "platform/device/Device.h"
#include "platform/device/KeyValueStore.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <regex>

using namespace scenario;

namespace {

// A window game on SDL's offscreen driver: taps the gate (which reloads the level), steers
// and fires, loses focus (the pause panel opens and is resumed), is minimised and restored
// (the panel again), and steers again.
constexpr const char* kWindowScript = R"(1.0 down 640 360
1.5 drag 700 380
2.0 drag 760 300
2.5 up 760 300
3.0 focus 0
3.4 focus 1
3.9 click DialogPause/Panel/Resume
4.3 pause
4.4 resume
4.9 click DialogPause/Panel/Resume
5.5 down 600 300
6.0 drag 500 300
6.5 up 500 300
)";

// The trace without the lines only the window run has: the sound device it found (or not),
// what the sound driver said, and where it recorded the replay.
std::vector<nlohmann::json> gameLines(const std::filesystem::path& trace) {
    std::vector<nlohmann::json> out;
    for (auto& line : readTrace(trace)) {
        if (line["ev"] == "log") {
            const std::string text = line["text"];
            if (text.starts_with("replay: ") || text.starts_with("No sound device") ||
                text.starts_with("audio: ") || text.starts_with("sound driver: ") ||
                text.starts_with("sound is off"))
                continue;
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::filesystem::path onlyReplay(const std::filesystem::path& data) {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(data / "replays"))
        found.push_back(e.path());
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::filesystem::path() : found.front();
}

class ReplayRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new std::filesystem::path(tempDir("replay"));
        std::ofstream(*dir / "input.txt") << kWindowScript;
        windowCode =
            run("--scene GameAir --seconds 6.5 --safe-area 0,40,0,0 --data-dir " +
                    (*dir / "data").string() + " --input " + (*dir / "input.txt").string() +
                    " --trace " + (*dir / "window.jsonl").string(),
                *dir / "window.log", "SDL_VIDEODRIVER=offscreen ");
    }
    static void TearDownTestSuite() { delete dir; }

    static inline std::filesystem::path* dir = nullptr;
    static inline int windowCode = -1;
};

}  // namespace

TEST_F(ReplayRoundTrip, HeadlessReplayRepeatsTheWindowGameEventForEvent) {
    ASSERT_EQ(windowCode, 0) << readFile(*dir / "window.log");
    const auto replay = onlyReplay(*dir / "data");
    ASSERT_EQ(
        run("sim --replay " + replay.string() + " --trace " + (*dir / "replay.jsonl").string(),
            *dir / "replay.log"),
        0)
        << readFile(*dir / "replay.log");

    const auto window = gameLines(*dir / "window.jsonl");
    const auto again = gameLines(*dir / "replay.jsonl");
    ASSERT_EQ(window.size(), again.size());
    for (size_t i = 0; i < window.size(); ++i)
        ASSERT_EQ(window[i], again[i]) << "line " << i;

    // It crossed a scene change (the gate's reload) and two pauses, and the enemies came.
    int scenes = 0, spawns = 0, stops = 0;
    for (const auto& l : window) {
        scenes += l["ev"] == "scene";
        spawns += l["ev"] == "spawn" && l["template"].get<std::string>().starts_with("EnemyPlane");
        stops += l["ev"] == "timescale" && l["value"] == 0;
    }
    EXPECT_EQ(scenes, 2);
    EXPECT_GT(spawns, 0);
    EXPECT_EQ(stops, 2) << "the focus loss and the minimising each paused the game";
    const std::string text = readFile(replay);
    EXPECT_TRUE(std::regex_search(text, std::regex("pause ; (absent [0-9.e+-]+ ; )*resume")))
        << "the minimising, and the real time it took, are in the file";
    EXPECT_NE(text.find("focus 0"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("\\n[0-9]+ down 640 360\\n")));
    EXPECT_NE(text.find("\"safeArea\":[0.0,40.0,0.0,0.0]"), std::string::npos)
        << "the insets the layout followed";
}

TEST_F(ReplayRoundTrip, AReplayThatNoLongerPlaysTheSameSaysWhereAndWhichVersions) {
    ASSERT_EQ(windowCode, 0) << readFile(*dir / "window.log");
    std::string text = readFile(onlyReplay(*dir / "data"));
    // What a replay made by an older game looks like to this one: its world went elsewhere.
    text = std::regex_replace(text, std::regex("\"game\":\"[^\"]*\""), "\"game\":\"0.0.9\"");
    text = std::regex_replace(text, std::regex("\\nc 120 [0-9a-f]+\\n"), "\nc 120 1234\n");
    std::ofstream(*dir / "old.gsreplay") << text;
    const int code = run("sim --replay " + (*dir / "old.gsreplay").string() + " --trace " +
                             (*dir / "old.jsonl").string(),
                         *dir / "old.log");
    EXPECT_EQ(code, 3);
    const std::string out = readFile(*dir / "old.log");
    EXPECT_NE(out.find("cannot be reproduced: the game went another way at frame 120"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("recorded by Gunsight 0.0.9, and this is Gunsight"), std::string::npos)
        << out;
    // It stops there instead of playing on.
    const auto lines = readTrace(*dir / "old.jsonl");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["f"], 120);
}

TEST(Replay, FilesOfAnotherFormatOrBrokenLinesAreRefusedWithTheirLine) {
    auto dir = tempDir("replay-bad");
    struct Case {
        std::string text, says;
    } cases[] = {
        {"gunsight-replay 2\n{}\n",
         "a replay of format 2; this version of the game plays format 1"},
        {"some text\n", "not a gunsight replay"},
        {"gunsight-replay 1\n{\"game\":1}\n", ":2: bad start line"},
        {"gunsight-replay 1\n{\"game\":\"0.1.0\",\"seed\":0,\"scene\":\"GameAir\",\"screen\":[640,"
         "360],\"dpi\":160,\"language\":\"English\",\"deviceModel\":\"PC\",\"appVersion\":\"0.1."
         "0\","
         "\"prefs\":{}}\n16667\n16667 down 1\n",
         ":4: down needs X Y"},
        {"gunsight-replay 1\n{\"game\":\"0.1.0\",\"seed\":1e30,\"scene\":\"GameAir\"}\n",
         ":2: the seed is not a whole number from 0 to 18446744073709551615"},
        {"gunsight-replay 1\n{\"game\":\"0.1.0\",\"seed\":-1,\"scene\":\"GameAir\"}\n",
         ":2: the seed is not a whole number"},
        {"gunsight-replay 1\n{\"game\":\"0.1.0\",\"prefs\":" + gs::test::deepJson(100000) + "}\n",
         ":2: the start line is nested deeper than 256 levels"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Appended, not "r" + to_string(i): g++ 12 at -O3 warns falsely (-Wrestrict) on a
        // literal added to a temporary string.
        std::string name = "r";
        name += std::to_string(i);
        const auto file = dir / name;
        std::ofstream(file) << cases[i].text;
        EXPECT_EQ(run("sim --replay " + file.string(), dir / "out.log"), 2) << i;
        EXPECT_NE(readFile(dir / "out.log").find(cases[i].says), std::string::npos)
            << i << ": " << readFile(dir / "out.log");
    }
}

TEST(Replay, TheDataFolderKeepsTheNewestReplaysTheSettingAsksFor) {
    auto dir = tempDir("replay-kept");
    auto playShort = [&] {
        return run("--scene GameAir --seconds 0.1 --data-dir " + dir.string(), dir / "out.log",
                   "SDL_VIDEODRIVER=offscreen ");
    };
    auto replays = [&] {
        std::vector<std::string> names;
        if (std::filesystem::exists(dir / "replays"))
            for (const auto& e : std::filesystem::directory_iterator(dir / "replays"))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    gs::KeyValueStore(dir / gs::Device::storeFile).setInt("replays_kept", 2);
    std::vector<std::string> made;
    for (int i = 0; i < 3; ++i) {
        const auto before = replays();
        ASSERT_EQ(playShort(), 0) << readFile(dir / "out.log");
        for (const auto& name : replays())
            if (std::find(before.begin(), before.end(), name) == before.end())
                made.push_back(name);
    }
    ASSERT_EQ(made.size(), 3u);
    // Three games in the same second or not, the two played last are the ones kept.
    const auto kept = replays();
    EXPECT_EQ(kept, (std::vector<std::string>{made[1], made[2]}));
    // The newest is the one just played: a headless replay of it runs to its end.
    EXPECT_EQ(run("sim --replay " + (dir / "replays" / kept[1]).string(), dir / "replay.log"), 0)
        << readFile(dir / "replay.log");

    gs::KeyValueStore(dir / gs::Device::storeFile).setInt("replays_kept", 0);
    ASSERT_EQ(playShort(), 0) << readFile(dir / "out.log");
    EXPECT_EQ(replays(), kept) << "0 records nothing and deletes nothing";
}

// A window game with the test ad network replays exactly: the file names the network, the
// replay binds it as the window had it (an interstitial waits for its close button), and every
// report reaches the game in the frame it did, so the banner, the fills and a "weakup"
// interstitial closed by hand come back as they were. Without the network in the file the
// replay went another way from the start.
TEST(Replay, AWindowGameWithAdsReplaysEventForEvent) {
    auto dir = tempDir("replay-ads");
    std::filesystem::create_directories(dir / "data");
    gs::KeyValueStore(dir / "data" / gs::Device::storeFile).setInt("current_level", 3);
    std::ofstream(dir / "input.txt")
        << "2.6 down 640 360\n2.65 up 640 360\n5 pause\n5.1 absent 61\n5.2 resume\n"
           "5.3 click DialogPause/Panel/Resume\n"
           "11.6 click AdsControllerBase/TestInterstitial/Card/Close\n";
    ASSERT_EQ(run("--ads test --seconds 13 --data-dir " + (dir / "data").string() + " --input " +
                      (dir / "input.txt").string() + " --trace " + (dir / "window.jsonl").string(),
                  dir / "window.log", "SDL_VIDEODRIVER=offscreen "),
              0)
        << readFile(dir / "window.log");
    const auto replay = onlyReplay(dir / "data");
    ASSERT_EQ(run("sim --replay " + replay.string() + " --trace " + (dir / "replay.jsonl").string(),
                  dir / "replay.log"),
              0)
        << readFile(dir / "replay.log");
    const auto window = gameLines(dir / "window.jsonl");
    const auto again = gameLines(dir / "replay.jsonl");
    ASSERT_EQ(window.size(), again.size());
    for (size_t i = 0; i < window.size(); ++i)
        ASSERT_EQ(window[i], again[i]) << "line " << i;
    bool banner = false, interstitial = false;
    for (const auto& l : window) {
        banner |= l["ev"] == "spawn" && l["template"] == "Ads/TestBanner";
        interstitial |= l["ev"] == "log" && l["text"] == "Test ads: interstitial closed";
    }
    EXPECT_TRUE(banner);
    EXPECT_TRUE(interstitial) << "the weakup interstitial came and was closed by hand";
}
