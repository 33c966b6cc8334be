#include "services/LocalizationManager.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Resources.h"
#include "platform/device/Device.h"
#include "services/PrefManager.h"

#include <algorithm>
#include <charconv>

namespace gs {

namespace {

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

}  // namespace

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
    languageName = {{"English", "English"}, {"Chinese", std::string(chineseName)}};
    currentLan = PrefManager::getLocalizetion();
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
    if (lan == "ChineseSimplified")
        lan = "Chinese";
    return isLanguage(lan) ? lan : std::string(fallbackLan);
}

void LocalizationManager::loadLanguage() {
    spriteLanguage.clear();
    textLanguage.clear();
    if (loadTable(currentLan) || currentLan == fallbackLan)
        return;
    log::error("Localization: showing the {} texts in place of the {} table", fallbackLan,
               Resources::printable(currentLan));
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
                                            std::span<const std::string> args) const {
    auto it = textLanguage.find(key);
    if (it == textLanguage.end())
        return {};
    std::string_view text = it->second;
    std::string out;
    auto invalid = [&] {
        log::error("Localization: the {} text of \"{}\" is not a format for {} values",
                   Resources::printable(currentLan), Resources::printable(key), args.size());
        return std::string();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool doubled = i + 1 < text.size() && text[i + 1] == c;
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
            size_t close = text.find('}', i);
            if (close == std::string_view::npos)
                return invalid();
            std::string_view digits = text.substr(i + 1, close - i - 1);
            size_t index = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
                index >= args.size())
                return invalid();
            out += args[index];
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

Asset<Sprite> LocalizationManager::getLocalizeSprite(std::string_view key) {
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
    if (it == languageName.end() || ++it == languageName.end())
        it = languageName.begin();
    setLanguage(it->first);
}

void LocalizationManager::setLanguage(std::string_view lan) {
    PrefManager::setLocalization(lan);
    if (lan == currentLan)
        return;
    currentLan = std::string(lan);
    loadLanguage();
    onLanguageChanged();
}

}  // namespace gs
