/*
 * Reads the shipped resource files directly, without an engine, and checks that on-screen text
 * goes through the language tables. One test compares the key sets of the two tables; the other
 * walks the JSON files, finds objects with a text component and requires a known source for what
 * each shows.
 */
#include "platform/data/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace gs {
namespace {

// The key is the part of a line before its first bar; lines without a bar are skipped. A file that
// cannot be opened gives an empty set and no error.
std::set<std::string> keysOf(const std::string& language) {
    std::set<std::string> keys;
    std::ifstream f(Resources::root() / "Localization/Text" / (language + ".txt"));
    for (std::string line; std::getline(f, line);)
        if (size_t bar = line.find('|'); bar != std::string::npos)
            keys.insert(line.substr(0, bar));
    return keys;
}

TEST(LocalisedScreens, BothTablesHoldTheSameKeys) {
    const std::set<std::string> english = keysOf("English");
    // Without this, two unreadable tables would compare equal and the test would pass.
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(english, keysOf("Chinese"));
}

// Every text that a scene or template puts on screen comes from the tables: a localised text,
// a level number through a localised format, the language button's own language name, or a
// level result's lines through the result formats.
TEST(LocalisedScreens, EveryTextOnEveryScreenIsAKeyOfTheTables) {
    const std::set<std::string> keys = keysOf("English");
    size_t texts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Resources::root())) {
        if (entry.path().extension() != ".json")
            continue;
        nlohmann::json file = nlohmann::json::parse(std::ifstream(entry.path()));
        // JSON files without an object list are neither scenes nor templates and are passed over.
        if (!file.is_object() || !file.contains("objects"))
            continue;
        const nlohmann::json none = nlohmann::json::array();
        // A first pass collects the ids that language buttons and result panels refer to. It has
        // to finish before the texts are judged, because the object that refers to a text may come
        // later in the file than the text.
        std::set<int> languageNames;
        std::set<int> resultLines;
        for (const auto& o : file["objects"])
            for (const auto& c : o.value("components", none)) {
                if (c["type"] == "ButtonLanguage")
                    languageNames.insert(c["fields"]["language"]["ref"].get<int>());
                if (c["type"] == "LevelResultPanel")
                    for (const char* line : {"score", "detail", "best"})
                        resultLines.insert(c["fields"][line]["ref"].get<int>());
            }
        for (const auto& o : file["objects"]) {
            // Indexes an object's components by type, with an empty object where a component has
            // no fields, so the lookups below need no search.
            std::map<std::string, nlohmann::json> byType;
            for (const auto& c : o.value("components", none))
                byType[c["type"]] = c.value("fields", nlohmann::json::object());
            if (!byType.contains("Text"))
                continue;
            ++texts;
            SCOPED_TRACE(entry.path().string() + ": " + o["name"].get<std::string>());
            EXPECT_EQ(byType["Text"].value("text", ""), "") << "no words written into the data";
            if (byType.contains("LocalizationText")) {
                EXPECT_TRUE(keys.contains(byType["LocalizationText"]["key"].get<std::string>()));
            } else if (byType.contains("LevelNumberText")) {
                // A level number that names no key of its own is checked under "level".
                EXPECT_TRUE(keys.contains(byType["LevelNumberText"].value("key", "level")));
            } else if (resultLines.contains(o["id"].get<int>())) {
                for (const char* format :
                     {"score", "score_air", "score_ground", "score_best", "score_new_best"})
                    EXPECT_TRUE(keys.contains(format)) << format;
            } else {
                EXPECT_TRUE(languageNames.contains(o["id"].get<int>()))
                    << "a text that is neither localised nor the language button's name";
            }
        }
    }
    // Guards against a walk that finds hardly any texts, for which the checks above would pass
    // without testing much.
    EXPECT_GT(texts, 20u);
}

}  // namespace
}  // namespace gs
