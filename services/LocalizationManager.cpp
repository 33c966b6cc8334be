/*
 * Keeps one shared manager holding the current language, its text table and a cache of its
 * sprites. Construction settles the language from the store or the device and loads the table;
 * later lookups read that table, and formatted ones also run each brace item through formatItem
 * and formatValue. A language change stores the choice, replaces the table, empties the sprite
 * cache and then fires the event, in that order, so listeners find the new texts in place.
 */
#include "services/LocalizationManager.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Resources.h"
#include "platform/device/Device.h"
#include "services/PrefManager.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace gs {

namespace {

// Holds the single manager. Resetting it destroys the manager, so a reference taken from Instance
// before that must not be used after it.
std::unique_ptr<LocalizationManager>& shared() {
    static std::unique_ptr<LocalizationManager> manager;
    return manager;
}

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";

// Splits at CR, LF and CR LF; empty lines are dropped, with their numbers kept for the log.
template <class F>
void forEachLine(std::string_view text, F&& f) {
    size_t number = 1;
    size_t start = 0;
    // A start equal to the size is allowed: it is where a text ending in a line break arrives, and
    // it finds an empty last line and stops.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            f(number, text.substr(start, end - start));
        if (end == text.size())
            break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        ++number;
    }
}

// A whole number from the start of `text`, which it consumes; none without digits.
std::optional<long long> takeNumber(std::string_view& text) {
    long long value = 0;
    // Accepts a leading minus but no plus sign or space. A number too large for long long is an
    // error too, and on failure `text` is left as it was.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data())
        return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return value;
}

// "1234567.891" as "1,234,567.891".
std::string withThousands(std::string fixed) {
    size_t digitsStart = fixed.starts_with('-') ? 1 : 0;
    size_t point = fixed.find('.');
    size_t digitsEnd = point == std::string::npos ? fixed.size() : point;
    // Works from the right so that the positions still to be visited do not move. For
    // "1234567.891" commas go in at 4 and then at 1; "-123456" stops after one, because the sign
    // is not counted as a digit.
    for (size_t at = digitsEnd; at > digitsStart + 3; at -= 3)
        fixed.insert(at - 3, 1, ',');
    return fixed;
}

// One value by a standard format ("D2", "F", "x8"); none when the format does not apply.
std::optional<std::string> formatValue(const LocalizationManager::FormatArg& arg,
                                       std::string_view format) {
    // Returns before the format is looked at, so a text value accepts even a format letter that
    // would be refused for a number.
    if (const auto* s = std::get_if<std::string>(&arg))
        return *s;
    const bool whole = std::holds_alternative<long long>(arg);
    const long long integer = whole ? std::get<long long>(arg) : 0;
    const double real = whole ? static_cast<double>(integer) : std::get<double>(arg);
    if (format.empty())
        return whole ? std::to_string(integer) : fmt::format("{}", real);
    const char kind = format[0];
    std::string_view digits = format.substr(1);
    // -1 stands for no precision given; each format then applies its own default, 2 decimals for
    // F, N and P and 6 for E.
    int precision = -1;
    if (!digits.empty()) {
        std::optional<long long> p = takeNumber(digits);
        // The number must use up the rest of the format: "D2" passes, while "D2x" and "D100" make
        // the item invalid.
        if (!p || !digits.empty() || *p < 0 || *p > 99)
            return std::nullopt;
        precision = static_cast<int>(*p);
    }
    switch (kind) {
        case 'D':
        case 'd': {
            if (!whole)
                return std::nullopt;
            // Negated as unsigned, because the lowest long long has no positive counterpart and
            // negating it as signed would overflow.
            const unsigned long long size = integer < 0
                                                ? 0ULL - static_cast<unsigned long long>(integer)
                                                : static_cast<unsigned long long>(integer);
            std::string magnitude = std::to_string(size);
            // The precision counts digits without the sign, so -5 with "D3" becomes "-005".
            if (precision > static_cast<int>(magnitude.size()))
                magnitude.insert(0, static_cast<size_t>(precision) - magnitude.size(), '0');
            return (integer < 0 ? "-" : "") + magnitude;
        }
        case 'F':
        case 'f':
            return fmt::format("{:.{}f}", real, precision < 0 ? 2 : precision);
        case 'N':
        case 'n':
            return withThousands(fmt::format("{:.{}f}", real, precision < 0 ? 2 : precision));
        case 'P':
        case 'p':
            // The value is a fraction of one: 12.5 with "P" gives "1,250.00 %".
            return withThousands(
                       fmt::format("{:.{}f}", real * 100, precision < 0 ? 2 : precision)) +
                   " %";
        case 'E':
        case 'e': {
            std::string s = fmt::format("{:.{}e}", real, precision < 0 ? 6 : precision);
            // Three exponent digits, as the format writes them.
            size_t e = s.find('e');
            // fmt writes at least two exponent digits, so four characters from the 'e' on means
            // exactly two: "1.5e+03" becomes "1.5e+003". Longer exponents are left alone.
            if (e != std::string::npos && s.size() - e == 4)
                s.insert(e + 2, 1, '0');
            if (kind == 'E')
                std::transform(s.begin(), s.end(), s.begin(),
                               [](char ch) { return ch == 'e' ? 'E' : ch; });
            return s;
        }
        case 'X':
        case 'x': {
            if (!whole)
                return std::nullopt;
            // Negative numbers show their two's complement in the width they fit.
            const unsigned long long bits =
                integer < 0 && integer >= std::numeric_limits<int>::min()
                    ? static_cast<unsigned long long>(static_cast<unsigned int>(integer))
                    : static_cast<unsigned long long>(integer);
            // -1 prints as FFFFFFFF, eight digits; a negative number below the range of int prints
            // sixteen.
            std::string s = kind == 'X' ? fmt::format("{:X}", bits) : fmt::format("{:x}", bits);
            if (precision > static_cast<int>(s.size()))
                s.insert(0, static_cast<size_t>(precision) - s.size(), '0');
            return s;
        }
        case 'G':
        case 'g':
            return whole ? std::to_string(integer) : fmt::format("{}", real);
        default:
            return std::nullopt;
    }
}

// Counts characters of UTF-8 text by leaving out continuation bytes, whose top bits are 10. "中文"
// is six bytes but counts as 2, so padding goes by characters.
size_t codePoints(std::string_view s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

// "index[,alignment][:format]" of one format item, filled in; none when it is not valid.
std::optional<std::string> LocalizationManager::formatItem(std::string_view item,
                                                           std::span<const FormatArg> args) {
    // Each part is cut off the front of `item` as it is read, so the order index, width, format is
    // fixed. "1,6:F1" with 3.14159 as the second value gives "3.1" and then pads it to "   3.1".
    std::optional<long long> index = takeNumber(item);
    if (!index || *index < 0 || static_cast<size_t>(*index) >= args.size())
        return std::nullopt;
    long long width = 0;
    if (item.starts_with(',')) {
        item.remove_prefix(1);
        std::optional<long long> w = takeNumber(item);
        // The limit keeps a text from asking for huge padding.
        if (!w || *w > 1000 || *w < -1000)
            return std::nullopt;
        width = *w;
    }
    std::string_view format;
    if (item.starts_with(':')) {
        format = item.substr(1);
        item = {};
    }
    // Anything left over, such as a space before the colon, makes the item invalid.
    if (!item.empty())
        return std::nullopt;
    std::optional<std::string> text = formatValue(args[static_cast<size_t>(*index)], format);
    if (!text)
        return std::nullopt;
    const size_t pad = static_cast<size_t>(width < 0 ? -width : width);
    // A text already as wide as the width or wider is kept whole, not cut.
    if (const size_t length = codePoints(*text); length < pad)
        text->insert(width < 0 ? text->size() : 0, pad - length, ' ');
    return text;
}

LocalizationManager& LocalizationManager::Instance() {
    auto& manager = shared();
    if (!manager)
        manager.reset(new LocalizationManager());
    return *manager;
}

void LocalizationManager::reset() {
    shared().reset();
}

LocalizationManager::LocalizationManager() {
    // Must be filled first: isLanguage and getDefaultLan search this list, and an empty one would
    // make every stored language unknown.
    languageName = {{"English", "English"}, {"Chinese", std::string(chineseName)}};
    currentLan = PrefManager::getLocalizetion();
    if (!currentLan.empty() && !isLanguage(currentLan)) {
        // A language the game does not have (an old build's, or a hand-edited store) would
        // leave the language button blank; it reads as a fresh install does, and that choice
        // is stored.
        log::error("Localization: the stored language {} is not one of the game's, {} is used",
                   Resources::printable(currentLan), getDefaultLan());
        currentLan = getDefaultLan();
        PrefManager::setLocalization(currentLan);
    }
    if (currentLan.empty())
        currentLan = getDefaultLan();
    loadLanguage();
}

bool LocalizationManager::isLanguage(std::string_view lan) const {
    return std::any_of(languageName.begin(), languageName.end(),
                       [&](const auto& entry) { return entry.first == lan; });
}

std::string LocalizationManager::getDefaultLan() const {
    std::string lan = service<Device>().facts().systemLanguage();
    // The device's name for this language differs from the table's name. Other names must match an
    // entry exactly or the fallback is used.
    if (lan == "ChineseSimplified")
        lan = "Chinese";
    return isLanguage(lan) ? lan : std::string(fallbackLan);
}

void LocalizationManager::loadLanguage() {
    // Both are emptied before loading. The sprites belong to the previous language, and loadTable
    // keeps the first text of a key, so old texts left here would win over new ones.
    spriteLanguage.clear();
    textLanguage.clear();
    // A failed load of the fallback language itself is not tried again.
    if (loadTable(currentLan) || currentLan == fallbackLan)
        return;
    log::error("Localization: showing the {} texts in place of the {} table", fallbackLan,
               Resources::printable(currentLan));
    // currentLan is not changed, so the language name and the image paths still follow the chosen
    // language.
    loadTable(fallbackLan);
}

bool LocalizationManager::loadTable(std::string_view lan) {
    std::string path = std::string(textRoot) + std::string(lan);
    std::optional<std::string> text = Resources::readText(path, "txt");
    if (!text) {
        log::error("Localization: text table {} not found", Resources::printable(path));
        return false;
    }
    std::string_view body = *text;
    // Left in place, the mark would become part of the first line's key and that key would not be
    // found.
    if (body.starts_with(utf8Bom))
        body.remove_prefix(utf8Bom.size());
    std::string name = Resources::displayName(path, "txt");
    forEachLine(body, [&](size_t number, std::string_view line) {
        size_t bar = line.find('|');
        if (bar == std::string_view::npos) {
            log::error("Localization: {} line {} has no '|' and is skipped", name, number);
            return;
        }
        std::string_view key = line.substr(0, bar);
        std::string_view rest = line.substr(bar + 1);
        // Without a second bar the whole rest is the text. "start|Play^now|note" stores "Play", a
        // line break and "now" under "start".
        std::string value(rest.substr(0, rest.find('|')));
        std::replace(value.begin(), value.end(), '^', '\n');
        if (!textLanguage.emplace(std::string(key), std::move(value)).second)
            log::error("Localization: {} line {} repeats the key \"{}\"; the first one is kept",
                       name, number, Resources::printable(key));
    });
    return true;
}

std::string LocalizationManager::getLocalizeString(std::string_view key) const {
    auto it = textLanguage.find(key);
    return it == textLanguage.end() ? std::string() : it->second;
}

std::string LocalizationManager::formatText(std::string_view key,
                                            std::span<const FormatArg> args) const {
    auto it = textLanguage.find(key);
    if (it == textLanguage.end())
        return {};
    std::string_view text = it->second;
    std::string out;
    // One bad item discards the whole text, so a half-filled sentence is not shown.
    auto invalid = [&] {
        log::error("Localization: the {} text of \"{}\" is not a format for {} values",
                   Resources::printable(currentLan), Resources::printable(key), args.size());
        return std::string();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool doubled = i + 1 < text.size() && text[i + 1] == c;
        // The brace that ends an item is jumped over below, so one met here is plain text and must
        // be doubled. "{{0}}" comes out as "{0}".
        if (c == '}') {
            if (!doubled)
                return invalid();
            out += '}';
            ++i;
        } else if (c == '{') {
            if (doubled) {
                out += '{';
                ++i;
                continue;
            }
            // The first closing brace ends the item, so a format cannot contain one.
            size_t close = text.find('}', i);
            if (close == std::string_view::npos)
                return invalid();
            std::optional<std::string> item = formatItem(text.substr(i + 1, close - i - 1), args);
            if (!item)
                return invalid();
            out += *item;
            // Lands on the closing brace; the loop's own step then moves past it.
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

Asset<Sprite> LocalizationManager::getLocalizeSprite(std::string_view key) {
    // The cache is keyed by `key` alone, which holds only because loadLanguage empties it when the
    // language changes.
    if (auto it = spriteLanguage.find(key); it != spriteLanguage.end())
        return it->second;
    Asset<Sprite> sprite;
    sprite.path = std::string(imageRoot) + currentLan + "/" + std::string(key);
    // A missing image is kept as none, so it is looked up once per language load.
    auto loaded = Assets::tryLoad(Sprite::assetKind, sprite.path);
    if (loaded)
        sprite.ptr = std::static_pointer_cast<Sprite>(loaded.value());
    else
        log::warn("Localization: no image for \"{}\": {}", Resources::printable(key),
                  loaded.error());
    return spriteLanguage.emplace(std::string(key), std::move(sprite)).first->second;
}

std::string LocalizationManager::getLanguageName() const {
    for (const auto& [lan, display] : languageName)
        if (lan == currentLan)
            return display;
    return {};
}

void LocalizationManager::changeLanguage() {
    auto it = std::find_if(languageName.begin(), languageName.end(),
                           [&](const auto& entry) { return entry.first == currentLan; });
    // Steps to the next entry and wraps to the first after the last; a current language not in the
    // list also leads to the first.
    if (it == languageName.end() || ++it == languageName.end())
        it = languageName.begin();
    setLanguage(it->first);
}

void LocalizationManager::setLanguage(std::string_view lan) {
    // Stored even when the language does not change: a language detected from the device is not in
    // the store, and choosing it has to record it.
    PrefManager::setLocalization(lan);
    if (lan == currentLan)
        return;
    currentLan = std::string(lan);
    loadLanguage();
    onLanguageChanged();
}

}  // namespace gs
