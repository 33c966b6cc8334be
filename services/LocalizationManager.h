#pragma once

// The language the game shows, its text table and the images of its keys. The manager is made
// on first use of `Instance` and lives for the run. It starts in the chosen language (the
// stored `Localization_lan`) or, while none was chosen, in the device's language, which is
// detected again on every start and not stored.
//
// Text tables are resources/Localization/Text/<language>.txt, one entry a line:
//     key|text|anything after a second bar is ignored
// Lines end in CR, LF or CR LF; empty lines are skipped; "^" in a text is a line break; the key
// is taken exactly as written. A line without "|" and a repeated key (the first one counts) are
// logged and skipped. A missing table is logged and the English one is shown in its place, so
// the player never faces a screen of empty labels.
//
// Images are sprites at Localization/Image/<language>/<key>, looked up once per key and load.

#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/render/Sprite.h"

#include <spdlog/fmt/fmt.h>

#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gs {

class LocalizationManager {
public:
    static constexpr std::string_view chineseName = "中文";
    static constexpr std::string_view textRoot = "Localization/Text/";
    static constexpr std::string_view imageRoot = "Localization/Image/";
    static constexpr std::string_view fallbackLan = "English";

    // Builds the manager from the store and the device on first use.
    static LocalizationManager& Instance();
    // Forgets the manager, so the next use builds it again from the device installed then.
    static void reset();

    LocalizationManager(const LocalizationManager&) = delete;
    LocalizationManager& operator=(const LocalizationManager&) = delete;

    // "" when the table has no such key.
    std::string getLocalizeString(std::string_view key) const;
    // The key's text as a composite format: "{0}", "{1}", "{2}" are the values, "{{" and "}}"
    // plain braces. "" when the key is missing, and (logged) when the text is not a valid
    // format for that many values.
    template <class... V>
    requires(sizeof...(V) >= 1 && sizeof...(V) <= 3) std::string
        getLocalizeStringFormat(std::string_view key, const V&... values)
    const {
        std::array<std::string, sizeof...(V)> args{fmt::format("{}", values)...};
        return formatText(key, args);
    }
    // None when the image does not exist.
    Asset<Sprite> getLocalizeSprite(std::string_view key);
    std::string getLanguageName() const;
    void changeLanguage();
    void setLanguage(std::string_view lan);
    std::string getDefaultLan() const;
    void loadLanguage();
    void init() {}

    // Fired after a language change has loaded the new table.
    Event<> onLanguageChanged;

    std::map<std::string, std::string, std::less<>> textLanguage;
    std::map<std::string, Asset<Sprite>, std::less<>> spriteLanguage;
    std::string currentLan;
    // Language name to display name, in stepping order.
    std::vector<std::pair<std::string, std::string>> languageName;

private:
    LocalizationManager();
    bool isLanguage(std::string_view lan) const;
    bool loadTable(std::string_view lan);
    std::string formatText(std::string_view key, std::span<const std::string> args) const;
};

}  // namespace gs
