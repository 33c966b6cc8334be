/*
 * Checks how the game picks a language, reads its text table, fills in formats and refreshes texts
 * and images already on screen. LocalizationManager is one shared object that settles its language
 * and loads its table when Instance() first builds it, so a test prepares the device language, the
 * stored choice and the resources folder first and calls Instance() afterwards. The fixture resets
 * the manager before and after a test to keep one test's language out of the next. Tables are
 * either the game's own or written into a temporary folder, and faults show in a log capture.
 */
#include "platform/core/Context.h"
#include "services/LocalizationManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Assets.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/LocalizationImage.h"
#include "services/LocalizationText.h"
#include "services/PrefKeys.h"
#include "services/PrefManager.h"
#include "tests/services/ServicesFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace gs {
namespace {

namespace fs = std::filesystem;

class LocalizationTest : public test::ServicesFixture {
protected:
    // The real resources folder is remembered here, before useResources can move the root, because
    // the copies it makes are taken from there.
    void SetUp() override {
        ServicesFixture::SetUp();
        LocalizationManager::reset();
        Assets::registerKind(std::string(Sprite::assetKind), &Sprite::load);
        game = Resources::root();
    }
    void TearDown() override {
        // The world goes first: its localised texts unsubscribe from the manager on the way.
        ServicesFixture::TearDown();
        LocalizationManager::reset();
        // Puts the plain loader back: one test registers a loader that holds a reference to its
        // own local vector, which is gone by now.
        Assets::registerKind(std::string(Sprite::assetKind), &Sprite::load);
    }

    // The name counts when the manager is built, so call this before the Instance() that should
    // see it.
    void setDeviceLanguage(std::string name) {
        service<Device>().facts().setSystemLanguage(std::move(name));
    }
    // Asks for the key itself, since getLocalizetion() gives an empty string for an absent key and
    // could not tell that from a stored empty one.
    bool languageStored() { return store().has(PrefKeys::localization.key); }

    // A resources folder of our own: both real tables unless told otherwise, plus `files`.
    void useResources(std::initializer_list<std::pair<std::string, std::string>> files,
                      bool realTables = true) {
        fs::path root = resources.path();
        // Made even when no table is wanted: copy_file does not create missing folders.
        fs::create_directories(root / "Localization/Text");
        if (realTables)
            for (const char* lan : {"English", "Chinese"})
                fs::copy_file(game / "Localization/Text" / (std::string(lan) + ".txt"),
                              root / "Localization/Text" / (std::string(lan) + ".txt"));
        // Written after the real tables, so an entry with the path of one of them replaces that
        // copy.
        for (const auto& [path, content] : files) {
            fs::create_directories((root / path).parent_path());
            // Binary mode keeps "\r\n" and the byte order mark exactly as given; the temporary
            // stream closes at the end of the statement, so the content is on disk before the root
            // moves.
            std::ofstream(root / path, std::ios::binary) << content;
        }
        // Moving the root does not rebuild the manager. Call useResources before the first
        // Instance(), or load again by hand.
        Resources::setRoot(root);
    }
    // `from` is relative to the game's real folder and `to` to the temporary one. An existing
    // target makes copy_file throw.
    void copyResource(const std::string& from, const std::string& to) {
        fs::create_directories((resources.path() / to).parent_path());
        fs::copy_file(game / from, resources.path() / to);
    }

    // A text object whose LocalizationText fills the Text beside it from the table entry `key`. It
    // is held inactive until the key is set.
    GameObject& label(const std::string& key) {
        GameObject* o = engine->world().createObject("label " + key);
        // Keys come from data before creation, as in a scene file.
        o->setActive(false);
        o->addComponent<RectTransform>();
        o->addComponent<Text>();
        o->addComponent<LocalizationText>()->key = key;
        o->setActive(true);
        return *o;
    }
    // The image counterpart of label(). The key is a file name without extension under
    // Localization/Image/<language>/, so "badge" in English is Localization/Image/English/badge.
    GameObject& picture(const std::string& key) {
        GameObject* o = engine->world().createObject("picture " + key);
        // Keys come from data before creation, as in a scene file.
        o->setActive(false);
        o->addComponent<RectTransform>();
        o->addComponent<Image>();
        o->addComponent<LocalizationImage>()->key = key;
        o->setActive(true);
        return *o;
    }
    // The object must carry a Text; the component is used without a check for null.
    static std::string textOf(GameObject& o) { return o.getComponent<Text>()->text(); }

    // Serves as the resources root once useResources has run. Being a member, it is still there
    // while TearDown takes the world apart.
    test::TempFolder resources;
    fs::path game;  // the game's own resources folder
};

TEST_F(LocalizationTest, StartsInTheDeviceLanguageWithoutStoringIt) {
    struct Case {
        const char* device;
        const char* language;
        const char* winTitle;
    };
    // Simplified or plain Chinese selects Chinese. Traditional Chinese, a language without a table
    // and an unknown one all end in English.
    for (Case c :
         {Case{"ChineseSimplified", "Chinese", "胜利！"}, Case{"Chinese", "Chinese", "胜利！"},
          Case{"ChineseTraditional", "English", "Victory!"}, Case{"French", "English", "Victory!"},
          Case{"English", "English", "Victory!"}, Case{"Unknown", "English", "Victory!"}}) {
        SCOPED_TRACE(c.device);
        LocalizationManager::reset();
        setDeviceLanguage(c.device);
        LocalizationManager& m = LocalizationManager::Instance();
        EXPECT_EQ(m.currentLan, c.language);
        // The std::string makes this a comparison of contents; two const char* would be compared
        // by address.
        EXPECT_EQ(m.getLanguageName(), c.language == std::string("Chinese") ? "中文" : "English");
        EXPECT_EQ(m.getLocalizeString("win_title"), c.winTitle);
        // The loop depends on this too: a language stored by one case would win over the device in
        // the next.
        EXPECT_FALSE(languageStored());
    }
}

TEST_F(LocalizationTest, ChosenLanguageWinsOverTheDevice) {
    setDeviceLanguage("French");
    PrefManager::setLocalization("Chinese");
    LocalizationManager& m = LocalizationManager::Instance();
    EXPECT_EQ(m.currentLan, "Chinese");
    EXPECT_EQ(m.getLocalizeString("retry"), "重试");
}

TEST_F(LocalizationTest, EveryTableHoldsTheSameKeysWithoutFaults) {
    // Capturing starts before the first load so that faults in both tables are seen at the end.
    log::Capture log;
    std::map<std::string, std::string, std::less<>> english;
    for (const char* lan : {"English", "Chinese"}) {
        SCOPED_TRACE(lan);
        PrefManager::setLocalization(lan);
        LocalizationManager::reset();
        LocalizationManager& m = LocalizationManager::Instance();
        EXPECT_FALSE(m.textLanguage.empty());
        // The first pass keeps the English table as the yardstick, and the second measures the
        // Chinese one against it.
        if (english.empty())
            english = m.textLanguage;
        // Each English key must have a text here, and the equal sizes below then rule out extra
        // keys, so the two key sets are the same.
        for (const auto& [key, text] : english)
            EXPECT_FALSE(m.getLocalizeString(key).empty()) << key;
        EXPECT_EQ(m.textLanguage.size(), english.size());
    }
    // This also catches an absent Chinese table: the English texts shown in its place would pass
    // the checks above, but that fallback is logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LocalizationTest, TableLinesFollowTheFormatAndFaultyLinesAreSkipped) {
    useResources({{"Localization/Text/English.txt",
                   "\xEF\xBB\xBFtitle|Hello^World\r\na|b|c\rplain line\n\n\r\nx|first\n"
                   "x|second\n key |spaced\nempty|\nlast|no newline"}},
                 false);
    log::Capture log;
    LocalizationManager& m = LocalizationManager::Instance();
    std::map<std::string, std::string, std::less<>> expected{
        {"title", "Hello\nWorld"}, {"a", "b"},    {"x", "first"},
        {" key ", "spaced"},       {"empty", ""}, {"last", "no newline"}};
    EXPECT_EQ(m.textLanguage, expected);
    EXPECT_EQ(m.getLocalizeString("missing"), "");
    EXPECT_EQ(log.count("Localization: resources/Localization/Text/English.txt line 3 has no '|' "
                        "and is skipped"),
              1u);
    EXPECT_EQ(log.count("Localization: resources/Localization/Text/English.txt line 7 repeats the "
                        "key \"x\"; the first one is kept"),
              1u);
}

TEST_F(LocalizationTest, MissingTableShowsTheEnglishTextsAndKeepsTheLanguage) {
    useResources({{"Localization/Text/English.txt", "title|Hello\n"}}, false);
    PrefManager::setLocalization("Chinese");
    log::Capture log;
    LocalizationManager& m = LocalizationManager::Instance();
    // The language stays Chinese although the texts are English, so the player's choice survives a
    // missing table.
    EXPECT_EQ(m.currentLan, "Chinese");
    EXPECT_EQ(m.getLocalizeString("title"), "Hello");
    EXPECT_TRUE(log.contains("Localization: text table Localization/Text/Chinese not found"));
    EXPECT_TRUE(
        log.contains("Localization: showing the English texts in place of the Chinese table"));

    // Without any table the game still runs, on empty texts.
    fs::remove(resources.path() / "Localization/Text/English.txt");
    // Loads again on the same manager, so the empty result also shows that the earlier "Hello" is
    // not kept.
    m.loadLanguage();
    EXPECT_TRUE(m.textLanguage.empty());
    EXPECT_EQ(m.getLocalizeString("title"), "");
}

TEST_F(LocalizationTest, ChangeLanguageStepsThroughTheListAndRefreshesLiveTextsAndImages) {
    useResources({});
    // The two source pictures differ in size, 32 by 32 and 128 by 128, so the size of the sprite
    // tells which language's file was loaded.
    copyResource("Combat/Sprites/arrow.png", "Localization/Image/English/badge.png");
    copyResource("Combat/Sprites/zhunxin.png", "Localization/Image/Chinese/badge.png");
    setDeviceLanguage("English");
    GameObject& title = label("win_title");
    GameObject& gone = label("retry");
    GameObject& badge = picture("badge");
    // A LocalizationText with neither a key nor a Text beside it must get through creation and
    // both language changes.
    engine->world().createObject("no text")->addComponent<LocalizationText>();
    engine->frame(1.0 / 60);

    LocalizationManager& m = LocalizationManager::Instance();
    int changes = 0;
    m.onLanguageChanged.add([&] { ++changes; });
    EXPECT_EQ(textOf(title), "Victory!");
    Image* image = badge.getComponent<Image>();
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite()->size(), Vec2(32, 32));
    EXPECT_EQ(badge.getComponent<RectTransform>()->sizeDelta, Vec2(32, 32));

    // The label goes, and a frame passes, before the language changes, so the announcement has to
    // work without it.
    engine->world().destroy(gone);
    engine->frame(1.0 / 60);

    // One call stores the new language, loads its table, tells the listeners once and resizes the
    // picture to its new sprite.
    m.changeLanguage();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(PrefManager::getLocalizetion(), "Chinese");
    EXPECT_EQ(m.getLanguageName(), "中文");
    EXPECT_EQ(textOf(title), "胜利！");
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite()->size(), Vec2(128, 128));
    EXPECT_EQ(badge.getComponent<RectTransform>()->sizeDelta, Vec2(128, 128));

    // Chinese is the end of the list, so the second step wraps round to English.
    m.changeLanguage();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(PrefManager::getLocalizetion(), "English");
    EXPECT_EQ(m.getLanguageName(), "English");
    EXPECT_EQ(textOf(title), "Victory!");
    EXPECT_EQ(image->sprite()->size(), Vec2(32, 32));
}

TEST_F(LocalizationTest, SetLanguageAlwaysStoresButOnlyAChangeReloads) {
    setDeviceLanguage("English");
    LocalizationManager& m = LocalizationManager::Instance();
    int changes = 0;
    m.onLanguageChanged.add([&] { ++changes; });
    // English is already current but not yet stored, so the store changes while no listener is
    // called.
    m.setLanguage("English");
    EXPECT_EQ(PrefManager::getLocalizetion(), "English");
    EXPECT_EQ(changes, 0);
    m.setLanguage("Chinese");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m.getLocalizeString("next"), "下一关");
}

// A stored language outside the list reads as a fresh install would choose, and is stored so:
// the language button names the language on screen, and a tap steps on from it.
TEST_F(LocalizationTest, StoredLanguageOutsideTheListReadsAsTheDeviceDefault) {
    PrefManager::setLocalization("Klingon");
    log::Capture log;
    LocalizationManager& m = LocalizationManager::Instance();
    // No device language is set here; the one the fixture starts with leads to English.
    EXPECT_EQ(m.currentLan, "English");
    EXPECT_EQ(m.getLanguageName(), "English");
    EXPECT_EQ(PrefManager::getLocalizetion(), "English");
    EXPECT_EQ(m.getLocalizeString("win_title"), "Victory!");
    EXPECT_EQ(log.count("Localization: the stored language Klingon is not one of the game's, "
                        "English is used"),
              1u);
    // The step goes from English to Chinese, so the place in the list was corrected along with the
    // name.
    m.changeLanguage();
    EXPECT_EQ(m.currentLan, "Chinese");
}

TEST_F(LocalizationTest, MissingImageIsLookedUpOncePerLanguageLoad) {
    useResources({});
    copyResource("Combat/Sprites/arrow.png", "Localization/Image/Chinese/badge.png");
    std::vector<std::string> loads;
    // Records each path that reaches the loader, then loads as usual. It must be in place before
    // picture(), which causes the first lookup.
    Assets::registerKind(std::string(Sprite::assetKind), [&](const std::string& path) {
        loads.push_back(path);
        return std::static_pointer_cast<void>(Sprite::load(path));
    });
    setDeviceLanguage("English");
    LocalizationManager& m = LocalizationManager::Instance();
    GameObject& badge = picture("badge");
    EXPECT_FALSE(badge.getComponent<Image>()->sprite());
    // The picture has already failed to find its badge. These two lookups must be answered from
    // that remembered miss, leaving one load in the list.
    EXPECT_FALSE(m.getLocalizeSprite("badge"));
    EXPECT_FALSE(m.getLocalizeSprite("badge"));
    EXPECT_EQ(loads, (std::vector<std::string>{"Localization/Image/English/badge"}));

    // A new language forgets the misses of the old one, and the live picture looks its key up
    // again, which makes the second and last load.
    m.changeLanguage();
    EXPECT_TRUE(badge.getComponent<Image>()->sprite());
    EXPECT_EQ(loads.back(), "Localization/Image/Chinese/badge");
    EXPECT_EQ(loads.size(), 2u);
}

TEST_F(LocalizationTest, FormatsFillNumberedPlaceholders) {
    useResources({{"Localization/Text/English.txt",
                   "level|Level {0}\nscore|{1} of {0}: {2}{2}\nbraces|{{{0}}}\n"
                   "beyond|{1}\nopen|{0\nstray|a}b\nnamed|{x}\n"}},
                 false);
    LocalizationManager& m = LocalizationManager::Instance();
    EXPECT_EQ(m.getLocalizeStringFormat("level", 3), "Level 3");
    // Arguments may be of mixed types, be used out of order and be used twice: {1} is "7", {0} is
    // 10 and {2} is 'x'.
    EXPECT_EQ(m.getLocalizeStringFormat("score", 10, "7", 'x'), "7 of 10: xx");
    // In "{{{0}}}" the doubled braces give one literal brace on each side and the inner {0} gives
    // "a".
    EXPECT_EQ(m.getLocalizeStringFormat("braces", "a"), "{a}");
    EXPECT_EQ(m.getLocalizeStringFormat("missing", 1, 2), "");

    log::Capture log;
    // With one value, {1} has nothing to show, "{0" is never closed, "}" stands alone and {x} is
    // not a number. The whole text is then given up, not just the faulty item.
    for (const char* key : {"beyond", "open", "stray", "named"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(m.getLocalizeStringFormat(key, 1), "");
        EXPECT_TRUE(log.contains(std::string("Localization: the English text of \"") + key +
                                 "\" is not a format for 1 values"));
    }
}

TEST_F(LocalizationTest, FormatItemsTakeAnAlignmentAndAStandardFormat) {
    useResources({{"Localization/Text/English.txt",
                   "d2|{0:D2}\nd4|[{0:d4}]\nf|{0:F}\nf1|{0:F1}\nn|{0:N0}\nn2|{0:N}\n"
                   "x|{0:X}\nx4|{0:x4}\ne|{0:E2}\np|{0:P0}\ng|{0:G}\n"
                   "right|[{0,5}]\nleft|[{0,-5}]\nboth|[{0,6:F1}]\nwide|[{0,3}]\n"
                   "text|{0:D2}\nbadKind|{0:Q}\nbadPrecision|{0:D2x}\nbadWidth|{0,a}\n"
                   "realAsDigits|{0:D2}\nspace|{0 }\n"}},
                 false);
    LocalizationManager& m = LocalizationManager::Instance();
    struct Case {
        const char* key;
        LocalizationManager::FormatArg value;
        const char* expected;
    };
    // D pads the digits, not the sign: -7 gives "-07". F and N show two decimals unless told
    // otherwise. X writes -1 as 32 bits although the argument is a long long. E uses three
    // exponent digits. P multiplies by 100, so 0.256 becomes "26 %". A width pads on the left, a
    // negative one on the right, and it never cuts: 12345 in width 3 stays whole. Width counts
    // characters, not bytes, so "关卡" in width 5 gets three spaces. Text ignores D2.
    const Case cases[] = {
        {"d2", 7LL, "07"},
        {"d2", -7LL, "-07"},
        {"d2", 123LL, "123"},
        {"d4", 42LL, "[0042]"},
        {"f", 2.5, "2.50"},
        {"f1", 2.26, "2.3"},
        {"f1", 3LL, "3.0"},
        {"n", 1234567.0, "1,234,567"},
        {"n2", -9876.5, "-9,876.50"},
        {"x", 255LL, "FF"},
        {"x", -1LL, "FFFFFFFF"},
        {"x4", 255LL, "00ff"},
        {"e", 1234.5, "1.23E+003"},
        {"p", 0.256, "26 %"},
        {"g", 1.5, "1.5"},
        {"right", 42LL, "[   42]"},
        {"left", 42LL, "[42   ]"},
        {"both", 2.5, "[   2.5]"},
        {"wide", 12345LL, "[12345]"},
        {"right", std::string("关卡"), "[   关卡]"},
        {"text", std::string("ab"), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Unpacks the variant so that the formatting call receives a whole number, a real or a
        // string in its own type, as from an ordinary caller.
        std::visit(
            [&](const auto& v) { EXPECT_EQ(m.getLocalizeStringFormat(c.key, v), c.expected); },
            c.value);
    }
    log::Capture log;
    // An unknown letter, a precision with a stray character, a width that is no number and a space
    // after the index each spoil the item.
    for (const char* key : {"badKind", "badPrecision", "badWidth", "space"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(m.getLocalizeStringFormat(key, 1), "");
    }
    EXPECT_EQ(m.getLocalizeStringFormat("realAsDigits", 1.5), "") << "digits are for whole numbers";
    EXPECT_TRUE(
        log.contains("Localization: the English text of \"badKind\" is not a format for 1 values"));
}

TEST_F(LocalizationTest, RealTablesFormatTheLevelNumber) {
    setDeviceLanguage("ChineseSimplified");
    LocalizationManager& m = LocalizationManager::Instance();
    // The number sits inside the Chinese text and at the end of the English one, so its position
    // comes from the table and not from the caller.
    EXPECT_EQ(m.getLocalizeStringFormat("level", 5), "第5关");
    m.changeLanguage();
    EXPECT_EQ(m.getLocalizeStringFormat("level", 5), "Level 5");
}

}  // namespace
}  // namespace gs
