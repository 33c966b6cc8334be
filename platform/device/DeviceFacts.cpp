/*
 * Gathers facts about the machine and the application. The language starts as a locale string from
 * the environment, is cut down to a language code and looked up in a table, with Chinese handled
 * apart because script and region decide its name. The language and model lookups end in a
 * fallback, "Unknown" or "PC", so a missing source still gives a non-empty string.
 */
#include "platform/device/DeviceFacts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace gs {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// ISO 639 language codes and the names the game uses for them.
constexpr std::pair<std::string_view, std::string_view> languages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},
    {"be", "Belarusian"},    {"bg", "Bulgarian"},     {"ca", "Catalan"},
    {"cs", "Czech"},         {"da", "Danish"},        {"nl", "Dutch"},
    {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},
    {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},
    {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},
    {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},
    {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},
    {"ru", "Russian"},       {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
    {"bs", "SerboCroatian"}, {"sh", "SerboCroatian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},
    {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
};

std::string chineseFor(std::string_view rest) {
    // `rest` is what follows "zh": a region ("_TW"), a script ("-Hant") or both.
    std::string tags = lower(rest);
    // Matches whole tags only: "tw" is found in "_tw" but not in "_twx". A match at index 0 is
    // refused, since a tag must follow a separator, and the search goes on after a partial match.
    auto has = [&](std::string_view tag) {
        for (size_t at = tags.find(tag); at != std::string::npos; at = tags.find(tag, at + 1)) {
            bool startOk = at > 0 && (tags[at - 1] == '_' || tags[at - 1] == '-');
            size_t end = at + tag.size();
            bool endOk = end == tags.size() || tags[end] == '_' || tags[end] == '-';
            if (startOk && endOk)
                return true;
        }
        return false;
    };
    // Scripts are tested before regions because they are more specific: "zh-Hant-CN" is
    // traditional, although the region alone would give simplified.
    if (has("hant"))
        return "ChineseTraditional";
    if (has("hans"))
        return "ChineseSimplified";
    if (has("tw") || has("hk") || has("mo"))
        return "ChineseTraditional";
    if (has("cn") || has("sg"))
        return "ChineseSimplified";
    return "Chinese";
}

std::string trimmed(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse search points just past the last non-space character. An all-space
    // string is already empty by now, so this erases nothing.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::string detectModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    if (in && std::getline(in, name))
        name = trimmed(name);
    // Covers a file that is absent or unreadable as well as one whose first line is blank.
    return name.empty() ? "PC" : name;
}

}  // namespace

std::string languageFromLocale(std::string_view locale) {
    // Drop the codeset and modifier: "zh_TW.UTF-8@radical" -> "zh_TW".
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    // npos is the largest size_t, so min() picks the earlier separator, or the whole string if
    // there is none. "pt_BR.UTF-8" is first cut to "pt_BR", then split at 2 into "pt" and "_BR".
    size_t split = std::min(locale.find('_'), locale.find('-'));
    std::string code = lower(locale.substr(0, split));
    // The separator stays at the front of `rest`, because chineseFor accepts a tag only after one.
    std::string_view rest = split == std::string_view::npos ? "" : locale.substr(split);
    if (code == "zh")
        return chineseFor(rest);
    for (const auto& [iso, name] : languages)
        if (iso == code)
            return std::string(name);
    return "Unknown";
}

std::string systemLanguageFromEnvironment() {
    // The first non-empty variable decides, even if its language is not in the table: LC_ALL=C
    // with LANG=de_DE gives "Unknown", not "German".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && value[0])
            return languageFromLocale(value);
    return "Unknown";
}

DeviceFacts DeviceFacts::detect() {
    DeviceFacts facts;
    facts.language = systemLanguageFromEnvironment();
    facts.model = detectModel();
    facts.version = GUNSIGHT_APP_VERSION;
    facts.package = GUNSIGHT_PACKAGE_ID;
    return facts;
}

}  // namespace gs
