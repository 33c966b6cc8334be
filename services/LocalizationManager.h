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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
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
    // One value of a composite format: a whole number, a real number or text.
    using FormatArg = std::variant<long long, double, std::string>;

    // The key's text as a composite format: "{0}", "{1}", "{2}" are the values, "{{" and "}}"
    // plain braces. An item may carry an alignment and a format, "{index[,width][:format]}":
    // a positive width pads on the left, a negative one on the right; the formats are D
    // (digits, zero-padded to the precision), F and N (fixed decimals, N with thousands
    // separators, two by default), X (hexadecimal), E (scientific), P (percent) and G (as
    // is), each with an optional precision ("{0:D2}", "{1,6:F1}"). Text values ignore the
    // format. "" when the key is missing, and (logged) when the text is not a valid format
    // for these values.
    template <class... V>
    requires(sizeof...(V) >= 1 && sizeof...(V) <= 3) std::string
        getLocalizeStringFormat(std::string_view key, const V&... values)
    const {
        std::array<FormatArg, sizeof...(V)> args{formatArg(values)...};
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
    template <class V>
    static FormatArg formatArg(const V& value) {
        if constexpr (std::is_integral_v<V> && !std::is_same_v<V, char> && !std::is_same_v<V, bool>)
            return static_cast<long long>(value);
        else if constexpr (std::is_floating_point_v<V>)
            return static_cast<double>(value);
        else
            return fmt::format("{}", value);
    }
    std::string formatText(std::string_view key, std::span<const FormatArg> args) const;
    static std::optional<std::string> formatItem(std::string_view item,
                                                 std::span<const FormatArg> args);
};

}  // namespace gs
