#pragma once

// What the game may ask about the device and the build: system language, model, version,
// package identifier, display density and screen size. `detect()` reads them from this
// machine; the host overrides any of them from `gunsight sim` options so runs are reproducible.

#include <string>
#include <string_view>

namespace gs {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

class DeviceFacts {
public:
    static DeviceFacts detect();

    const std::string& systemLanguage() const { return language; }
    void setSystemLanguage(std::string name) { language = std::move(name); }
    const std::string& deviceModel() const { return model; }
    void setDeviceModel(std::string name) { model = std::move(name); }
    const std::string& appVersion() const { return version; }
    void setAppVersion(std::string v) { version = std::move(v); }
    const std::string& packageId() const { return package; }
    void setPackageId(std::string id) { package = std::move(id); }
    // Dots per inch; 160 when the display reports 0, as many phones do.
    float dpi() const { return density > 0 ? density : 160.0f; }
    void setDpi(float d) { density = d; }
    ScreenSize screenSize() const { return screen; }
    void setScreenSize(ScreenSize s) { screen = s; }

private:
    std::string language = "Unknown";
    std::string model;
    std::string version;
    std::string package;
    float density = 0;
    ScreenSize screen{1280, 720};
};

// The language name of a POSIX locale such as "zh_CN.UTF-8" or "pt_BR": "ChineseSimplified",
// "Portuguese", … and "Unknown" for "C", "POSIX", empty or unlisted languages.
std::string languageFromLocale(std::string_view locale);
// From LC_ALL, else LC_MESSAGES, else LANG, the first one that is set and not empty.
std::string systemLanguageFromEnvironment();

}  // namespace gs
