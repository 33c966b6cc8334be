/*
 * Checks the remote configuration record and the file helpers around it. RemoteConfig::Instance()
 * builds one shared record from built-in defaults with the members of data/remote.data laid over
 * them, and reads the file only when it builds, so a test writes the file, calls reset() and then
 * asks for the instance. Faults are followed at three depths: a whole file that cannot be used, a
 * single member of the wrong type, and a single row of the difficulty table. The remaining tests
 * cover text files in the data folder, records read from resources, and the clearing of cached
 * files and settings.
 */
#include "services/RemoteConfig.h"

#include "platform/core/Log.h"
#include "services/CacheClear.h"
#include "services/FileHelper.h"
#include "services/PathHelper.h"
#include "services/PrefKeys.h"
#include "services/PrefManager.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/DeepJson.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gs {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class RemoteConfigTest : public test::ServicesFixture {
protected:
    // Dropping the shared record makes the next Instance() read this test's data folder and not
    // keep an earlier test's values.
    void SetUp() override {
        ServicesFixture::SetUp();
        RemoteConfig::reset();
    }
    // The record goes first, while the fixture it was built under is still up; the base class
    // takes that down afterwards.
    void TearDown() override {
        RemoteConfig::reset();
        ServicesFixture::TearDown();
    }
    // Takes effect at the next build of the record, so it needs a reset() after it if Instance()
    // has already been called.
    void writeCache(const std::string& text) { writeFile("data/remote.data", text); }
    void writeFile(const std::string& path, const std::string& text) {
        fs::create_directories((data.path() / path).parent_path());
        std::ofstream(data.path() / path, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, so use fs::exists where the difference matters. The
    // stream-buffer iterators keep whitespace.
    std::string fileText(const std::string& path) {
        std::ifstream in(data.path() / path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Flattens the numeric members into one list so that a single comparison covers them. The
    // order must match defaults() and the number rows in the cases below: the seventh value, for
    // instance, is is_banner_open.
    static std::vector<float> numbers(const RemoteConfig& c) {
        return {float(c.is_interstitial_open),    float(c.is_rewardvideo_open),
                c.interstitial_pause_interval,    float(c.interstitial_level_interval),
                float(c.interstitial_level_show), c.interstitial_time_interval,
                float(c.is_banner_open),          float(c.banner_show_level),
                float(c.fail_ads_factor),         float(c.is_native_open)};
    }
    static const std::vector<float>& defaults() {
        static const std::vector<float> d{1, 1, 60, 2, 3, 90, 1, 3, 3, 1};
        return d;
    }
};

TEST_F(RemoteConfigTest, WithoutACacheFileTheDefaultsServe) {
    log::Capture log;
    RemoteConfig& c = RemoteConfig::Instance();
    EXPECT_EQ(numbers(c), defaults());
    EXPECT_EQ(c.getLevelOrder(), (Strings{"Air", "Land", "Rotate"}));
    const Strings& models = c.getWithoutBannerDevice();
    ASSERT_EQ(models.size(), 22u);
    EXPECT_EQ(models.front(), "iPad1,1");
    EXPECT_EQ(models[8], "iPadmini");
    EXPECT_EQ(models.back(), "iPad4,6");
    // The defaults now live in the record itself.
    EXPECT_EQ(c.levelOrder, c.getLevelOrder());
    // The getter hands out the member itself and not a copy when the list has entries.
    EXPECT_EQ(&c.getLevelOrder(), &c.levelOrder);
    EXPECT_TRUE(log.lines().empty());
    // Reading must not create the cache folder as a side effect.
    EXPECT_FALSE(fs::exists(data.path() / "data"));
}

TEST_F(RemoteConfigTest, CacheFileMembersOverTheDefaults) {
    struct Case {
        const char* json;
        std::vector<float> numbers;
        Strings levelOrder;
        Strings models;
    };
    const Strings& ipads = RemoteConfig::defaultWithoutBannerDevice();
    Strings order{"Air", "Land", "Rotate"};
    // Numbers are taken as they come, with no range applied: -4, 7 and 12.5 all stay. A list
    // replaces the default list as a whole, but an empty or null one counts as not given. Unknown
    // members are passed over.
    std::vector<Case> cases{
        {R"({"is_banner_open": 0})", {1, 1, 60, 2, 3, 90, 0, 3, 3, 1}, order, ipads},
        {R"({"levelOrder": []})", defaults(), order, ipads},
        {R"({"levelOrder": ["Land"]})", defaults(), {"Land"}, ipads},
        {R"({"withoutBannerDevice": ["SM-G960F"]})", defaults(), order, {"SM-G960F"}},
        {R"({"interstitial_pause_interval": 12.5, "fail_ads_factor": -4, "unknown": [1],
             "is_native_open": 7, "levelOrder": null})",
         {1, 1, 12.5f, 2, 3, 90, 1, 3, -4, 7},
         order,
         ipads},
        {R"({"is_interstitial_open": 0, "is_rewardvideo_open": 0, "interstitial_pause_interval": 1,
             "interstitial_level_interval": 4, "interstitial_level_show": 5,
             "interstitial_time_interval": 6, "is_banner_open": 0, "banner_show_level": 8,
             "fail_ads_factor": 9, "is_native_open": 0, "levelOrder": ["Rotate", "Air"]})",
         {0, 0, 1, 4, 5, 6, 0, 8, 9, 0},
         {"Rotate", "Air"},
         ipads},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        writeCache(c.json);
        // Each case starts again from the defaults; without this the banner switched off by the
        // first case would still be off in the second.
        RemoteConfig::reset();
        RemoteConfig& config = RemoteConfig::Instance();
        EXPECT_EQ(numbers(config), c.numbers);
        EXPECT_EQ(config.getLevelOrder(), c.levelOrder);
        EXPECT_EQ(config.getWithoutBannerDevice(), c.models);
    }
}

TEST_F(RemoteConfigTest, MalformedCacheFileGivesTheDefaultsAndStaysOnDisk) {
    // In turn: an object that is cut short, text that is no JSON, JSON whose top level is an
    // array, an empty file, and a very large generated text.
    for (const std::string& text :
         {std::string("{\"is_banner_open\": 0"), std::string("not json"), std::string("[1, 2]"),
          std::string(), test::deepJson(100000, "is_banner_open")}) {
        // Only the first 40 characters, because the last text would flood a failure message.
        SCOPED_TRACE(text.substr(0, 40));
        writeCache(text);
        RemoteConfig::reset();
        log::Capture log;
        RemoteConfig& config = RemoteConfig::Instance();
        EXPECT_EQ(numbers(config), defaults());
        EXPECT_EQ(config.getLevelOrder(), (Strings{"Air", "Land", "Rotate"}));
        // The whole file is refused with one line, however many members it might have held.
        EXPECT_EQ(log.count("GetDataFromCaches Exception:data/remote.data    "), 1u);
        // The bad file is left byte for byte as it was; loading neither deletes nor rewrites it.
        EXPECT_EQ(fileText("data/remote.data"), text);
    }
}

TEST_F(RemoteConfigTest, AMemberOfTheWrongTypeKeepsItsDefaultAloneAndTheOthersStay) {
    struct Case {
        const char* json;
        const char* member;  // the one logged, or null
        int banner;
        Strings levelOrder;
    };
    const Strings byDefault{"Air", "Land", "Rotate"};
    // A real with a whole value passes as an integer, so 0.0 gives 0 and 2.0 gives 2, but 0.5 is
    // refused. 4294967296 is 2 to the 32nd: cut to 32 bits it would become 0, so the expected 1
    // shows that it was refused and not wrapped. A boolean or a quoted number does not count as a
    // number, and one wrong element refuses the whole list.
    const Case cases[] = {
        {R"({"is_banner_open": 0.0, "levelOrder": ["Land"]})", nullptr, 0, {"Land"}},
        {R"({"is_banner_open": 2.0})", nullptr, 2, byDefault},
        {R"({"is_banner_open": "0", "levelOrder": ["Land"]})", "is_banner_open", 1, {"Land"}},
        {R"({"is_banner_open": 0.5, "levelOrder": ["Land"]})", "is_banner_open", 1, {"Land"}},
        {R"({"is_banner_open": 4294967296.0})", "is_banner_open", 1, byDefault},
        {R"({"is_banner_open": 4294967296, "levelOrder": ["Land"]})",
         "is_banner_open",
         1,
         {"Land"}},
        {R"({"is_banner_open": 0, "levelOrder": "Air"})", "levelOrder", 0, byDefault},
        {R"({"is_banner_open": 0, "levelOrder": ["Air", 2]})", "levelOrder", 0, byDefault},
        {R"({"is_banner_open": 0, "fail_ads_factor": true})", "fail_ads_factor", 0, byDefault},
        {R"({"is_banner_open": 0, "interstitial_time_interval": "90"})",
         "interstitial_time_interval", 0, byDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        writeCache(c.json);
        RemoteConfig::reset();
        log::Capture log;
        RemoteConfig& config = RemoteConfig::Instance();
        EXPECT_EQ(config.is_banner_open, c.banner);
        EXPECT_EQ(config.getLevelOrder(), c.levelOrder);
        // No case offers a usable value for this member or the next, so both must show their
        // defaults throughout.
        EXPECT_EQ(config.fail_ads_factor, 3);
        EXPECT_EQ(config.interstitial_time_interval, 90.0f);
        // A bad member must not be reported as a failure of the whole file.
        EXPECT_EQ(log.count("GetDataFromCaches Exception:"), 0u);
        // A null member means that the file is in order, and then nothing at all may be logged.
        if (c.member) {
            EXPECT_TRUE(log.contains(std::string("remote config: member '") + c.member + "' is "));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

// The difficulty rows: one a loop of the level order, the last holding for every later loop;
// a row's missing or bad member keeps the built-in value of that loop, logged when bad.
TEST_F(RemoteConfigTest, DifficultyRowsServeTheirLoopAndBadMembersKeepTheBuiltInValue) {
    const auto& builtIn = LevelDifficulty::defaults();
    // The checks below need a first and a second loop and a last row apart from them.
    ASSERT_GE(builtIn.size(), 3u);
    for (size_t i = 1; i < builtIn.size(); ++i) {
        EXPECT_GE(builtIn[i].enemies, builtIn[i - 1].enemies) << "harder loop after loop";
        EXPECT_GE(builtIn[i].damage, builtIn[i - 1].damage);
    }
    {
        RemoteConfig& config = RemoteConfig::Instance();
        // The default order has three entries, so a level's loop is its number divided by three:
        // levels 0 to 2 use row 0 and level 3 uses row 1. Level 999999 would be loop 333333, far
        // past the table, and gets the last row.
        EXPECT_EQ(config.difficultyFor(0), builtIn[0]);
        EXPECT_EQ(config.difficultyFor(2), builtIn[0]) << "the third level is still loop one";
        EXPECT_EQ(config.difficultyFor(3), builtIn[1]);
        EXPECT_EQ(config.difficultyFor(999999), builtIn.back());
    }
    struct Case {
        const char* json;
        const char* logged;  // a piece of the one error line, or null
        size_t rows;
        int secondEnemies;  // of the row serving the second loop
        float secondDamage;
    };
    // Row numbers in the log count from 0, so "row 1" serves the second loop. With a single row in
    // the file, that row serves the second loop too, and its missing damage comes from the
    // built-in first loop. A row with a bad member, or one that is no object, still holds its
    // place, so the size stays 2. If the member is not an array, or is an empty one, no rows are
    // kept and the built-in table serves.
    const Case cases[] = {
        {R"({"difficulty": [{"enemies": 3}, {"enemies": 5, "damage": 2.5}]})", nullptr, 2, 5, 2.5f},
        {R"({"difficulty": [{"enemies": 3}]})", nullptr, 1, 3, builtIn[0].damage},
        {R"({"difficulty": [{}, {"enemies": "many"}]})", "row 1 member 'enemies'", 2,
         builtIn[1].enemies, builtIn[1].damage},
        {R"({"difficulty": [{}, {"enemies": 2.5}]})", "row 1 member 'enemies'", 2,
         builtIn[1].enemies, builtIn[1].damage},
        {R"({"difficulty": [{}, {"damage": -1}]})", "row 1 member 'damage'", 2, builtIn[1].enemies,
         builtIn[1].damage},
        {R"({"difficulty": [{}, 7]})", "difficulty row 1 is 7", 2, builtIn[1].enemies,
         builtIn[1].damage},
        {R"({"difficulty": {"enemies": 3}})", "member 'difficulty'", 0, builtIn[1].enemies,
         builtIn[1].damage},
        {R"({"difficulty": []})", "member 'difficulty'", 0, builtIn[1].enemies, builtIn[1].damage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        writeCache(c.json);
        RemoteConfig::reset();
        log::Capture log;
        RemoteConfig& config = RemoteConfig::Instance();
        EXPECT_EQ(config.difficulty.size(), c.rows);
        // Level 3 is the first level of the second loop under the default order of three.
        const LevelDifficulty& second = config.difficultyFor(3);
        EXPECT_EQ(second.enemies, c.secondEnemies);
        EXPECT_EQ(second.damage, c.secondDamage);
        if (c.logged) {
            // Exactly one line: one fault must not be reported a second time by a later stage.
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains(c.logged));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(RemoteConfigTest, SharedRecordIsReadOnceAndCanBeReplaced) {
    RemoteConfig& first = RemoteConfig::Instance();
    // Written after the record was built, so the value 0 must not be seen below.
    writeCache(R"({"is_banner_open": 0})");
    EXPECT_EQ(&RemoteConfig::Instance(), &first);
    EXPECT_EQ(RemoteConfig::Instance().is_banner_open, 1);

    RemoteConfig assigned;
    assigned.levelOrder = {"Land", "Land"};
    assigned.is_native_open = 0;
    RemoteConfig::Instance(assigned);
    // With the file gone, the init() below has only the defaults to build from.
    fs::remove(data.path() / "data/remote.data");
    EXPECT_EQ(RemoteConfig::Instance().getLevelOrder(), (Strings{"Land", "Land"}));
    // The assigned values went into the existing record, so a reference taken earlier sees them
    // and stays valid.
    EXPECT_EQ(first.is_native_open, 0);

    // Unlike Instance(), this builds the values afresh even though a record exists, so the
    // assigned order is dropped.
    RemoteConfig::init();
    EXPECT_EQ(RemoteConfig::Instance().getLevelOrder(), (Strings{"Air", "Land", "Rotate"}));
}

TEST_F(RemoteConfigTest, WholeTextFilesStayInsideTheDataFolder) {
    log::Capture log;
    // A file that is not there gives no value and no log line, unlike the folder further down,
    // which is an error.
    EXPECT_FALSE(FileHelper::readAllText("deep/new/file.txt"));
    // Missing parent folders are created on the way, two of them here.
    FileHelper::WriteAllText("deep/new/file.txt", "héllo\n");
    EXPECT_EQ(fileText("deep/new/file.txt"), "héllo\n");
    EXPECT_EQ(FileHelper::readAllText("deep/new/file.txt"), "héllo\n");
    // A shorter text replaces the longer one completely; nothing of the old content may trail
    // behind.
    FileHelper::WriteAllText("deep/new/file.txt", "b");
    EXPECT_EQ(FileHelper::readAllText("deep/new/file.txt"), "b");
    EXPECT_TRUE(log.lines().empty());

    // A path that climbs out of the data folder is refused: nothing is written, and one line gives
    // the path and the text.
    FileHelper::WriteAllText("../outside.txt", "x");
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "outside.txt"));
    EXPECT_EQ(log.count("FileWrite:"), 1u);
    EXPECT_TRUE(log.contains("    ../outside.txt   x"));

    // A folder where the file should be cannot be read as text.
    fs::create_directories(data.path() / "folder");
    EXPECT_FALSE(FileHelper::readAllText("folder"));
    EXPECT_EQ(log.count("FileRead:"), 1u);
}

TEST_F(RemoteConfigTest, JsonRecordsFromResources) {
    test::TempFolder resources;
    fs::create_directories(resources.path() / "Config");
    std::ofstream(resources.path() / "Config/Remote.json") << R"({"levelOrder": ["Air"]})";
    std::ofstream(resources.path() / "Config/Broken.txt") << R"({"levelOrder": [)";
    Resources::setRoot(resources.path());
    log::Capture log;

    // The name is given without an extension; Remote.json here and Broken.txt below are both found
    // that way.
    std::optional<RemoteConfig> remote =
        FileHelper::GetJsonDataFromResource<RemoteConfig>("Config/Remote");
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->getLevelOrder(), (Strings{"Air"}));
    // An absent resource is an ordinary answer and stays silent, while one that is there but
    // cannot be parsed is logged with its name.
    EXPECT_FALSE(FileHelper::GetJsonDataFromResource<RemoteConfig>("Config/Missing"));
    EXPECT_TRUE(log.lines().empty());

    EXPECT_FALSE(FileHelper::GetJsonDataFromResource<RemoteConfig>("Config/Broken"));
    EXPECT_TRUE(log.contains("GetDataFromResource Exception:Config/Broken    "));
}

TEST_F(RemoteConfigTest, ClearingTheConfigurationCacheDeletesBothFilesOnly) {
    writeCache("{}");
    writeFile("data/weapon_remote.data", "{}");
    // A neighbour in the same folder, to show that the two files go by name and the folder is not
    // emptied.
    writeFile("data/keep.data", "keep");
    // A stored setting to find unchanged afterwards, since this clearing concerns files alone.
    PrefManager::setCurrentLevel(4);
    log::Capture log;
    CacheClear::ClearCachesLevelData();
    EXPECT_FALSE(fs::exists(data.path() / "data/remote.data"));
    EXPECT_FALSE(fs::exists(data.path() / "data/weapon_remote.data"));
    EXPECT_EQ(fileText("data/keep.data"), "keep");
    EXPECT_EQ(log.count("清除缓存远程配置数据成功!!"), 1u);

    // Nothing to delete is still a success, and nothing else changes.
    CacheClear::ClearCachesLevelData();
    EXPECT_EQ(log.count("清除缓存远程配置数据成功!!"), 2u);
    // The two success lines are the whole log, so the second run did not complain about the absent
    // files.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(PrefManager::getCurrentLevel(), 4);
    EXPECT_EQ(fileText("data/keep.data"), "keep");
}

TEST_F(RemoteConfigTest, ClearingSettingsErasesTheStoreAndTheLevelCacheKeyAlone) {
    PrefManager::setCurrentLevel(6);
    PrefManager::setLocalization("Chinese");
    // Written straight into the store, under a key separate from the one that setCurrentLevel
    // uses.
    store().setInt(PrefKeys::currentLevelCache, 3);
    log::Capture log;

    // Removes that one key; the level the player has reached lives under its own key and stays at
    // 6.
    CacheClear::ClearLevelPref();
    EXPECT_FALSE(store().has(PrefKeys::currentLevelCache));
    EXPECT_EQ(PrefManager::getCurrentLevel(), 6);
    EXPECT_EQ(log.count("清除关卡缓存数据成功!!"), 1u);

    CacheClear::ClearPref();
    // This wider clearing empties the store, so the level below reads as its default of 0.
    EXPECT_TRUE(store().entries().empty());
    EXPECT_EQ(PrefManager::getCurrentLevel(), 0);
    EXPECT_EQ(log.count("清除缓存数据成功!!"), 1u);
}

}  // namespace
}  // namespace gs
