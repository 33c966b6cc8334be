/*
 * Checks how a locale string becomes a language name, which environment variable supplies that
 * string, and how detected device facts can be replaced by setters. The language tests go through
 * free functions and need no DeviceFacts object. The environment test builds on its earlier steps,
 * so their order matters.
 */
#include "platform/device/DeviceFacts.h"

#include "tests/platform/device/ScopedEnv.h"

#include <gtest/gtest.h>

namespace gs {
namespace {

TEST(DeviceFactsTest, LocalesMapToTheEngineLanguageNames) {
    // Encoding and modifier suffixes are ignored and letter case does not matter. For Chinese a
    // script tag outranks the region: zh-Hans-HK gives ChineseSimplified although zh_HK gives
    // ChineseTraditional, and zh alone gives plain Chinese. A code without a mapping, such as tlh,
    // gives Unknown.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"},
        {"en_GB", "English"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_HK.Big5-HKSCS", "ChineseTraditional"},
        {"zh_MO", "ChineseTraditional"},
        {"zh-Hant-CN", "ChineseTraditional"},
        {"zh-Hans-HK", "ChineseSimplified"},
        {"zh", "Chinese"},
        {"fr_FR.UTF-8", "French"},
        {"fr_CA", "French"},
        {"de_DE@euro", "German"},
        {"ja_JP.eucJP", "Japanese"},
        {"ko_KR.UTF-8", "Korean"},
        {"es_MX", "Spanish"},
        {"ru_RU.KOI8-R", "Russian"},
        {"pt_BR", "Portuguese"},
        {"it_IT", "Italian"},
        {"nb_NO", "Norwegian"},
        {"sr_RS@latin", "SerboCroatian"},
        {"EN_us", "English"},
        {"C", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"POSIX", "Unknown"},
        {"", "Unknown"},
        {"tlh_QO", "Unknown"},
    };
    for (const auto& [locale, language] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(languageFromLocale(locale), language);
    }
}

TEST(DeviceFactsTest, LanguageComesFromLcAllThenLcMessagesThenLang) {
    test::ScopedEnv all("LC_ALL", nullptr);
    test::ScopedEnv messages("LC_MESSAGES", nullptr);
    test::ScopedEnv lang("LANG", nullptr);
    EXPECT_EQ(systemLanguageFromEnvironment(), "Unknown");
    // Variables are set from the weakest to the strongest and earlier ones stay set, so each
    // changed answer shows that the newer one wins.
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(systemLanguageFromEnvironment(), "French");
    setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);
    EXPECT_EQ(systemLanguageFromEnvironment(), "ChineseTraditional");
    setenv("LC_ALL", "", 1);  // set but empty counts as not set
    EXPECT_EQ(systemLanguageFromEnvironment(), "ChineseTraditional");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(systemLanguageFromEnvironment(), "Japanese");
}

TEST(DeviceFactsTest, DetectedFactsCarryTheBuildAndCanBeOverridden) {
    DeviceFacts facts = DeviceFacts::detect();
    EXPECT_EQ(facts.appVersion(), GS_EXPECTED_VERSION);
    EXPECT_EQ(facts.packageId(), GS_EXPECTED_PACKAGE);
    // The model depends on the machine running the test, so it need only be non-empty.
    EXPECT_FALSE(facts.deviceModel().empty());

    facts.setSystemLanguage("ChineseSimplified");
    facts.setDeviceModel("iPad4,1");
    facts.setAppVersion("2.0.0");
    facts.setScreenSize({1920, 1080});
    EXPECT_EQ(facts.systemLanguage(), "ChineseSimplified");
    EXPECT_EQ(facts.deviceModel(), "iPad4,1");
    EXPECT_EQ(facts.appVersion(), "2.0.0");
    EXPECT_EQ(facts.screenSize(), (ScreenSize{1920, 1080}));
}

TEST(DeviceFactsTest, DisplayReportingNoDensityCountsAs160Dpi) {
    DeviceFacts facts;
    // A density of 0 comes back as 160, so callers do not get zero; 326 comes back unchanged.
    facts.setDpi(0);
    EXPECT_EQ(facts.dpi(), 160.0f);
    facts.setDpi(326);
    EXPECT_EQ(facts.dpi(), 326.0f);
}

}  // namespace
}  // namespace gs
