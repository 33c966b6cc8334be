#pragma once

// The game's own analytics facade. Game code reports named events with parameters here; the
// facade turns every value into text and hands the event to the device's analytics service,
// so ad events land in the same file and trace as the level progression. A value of any kind
// the callers use (text, numbers, flags, none) becomes text in one place.

#include "platform/core/Behaviour.h"
#include "platform/device/Analytics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace gs {

// One parameter value before it becomes text; `nullptr` stands for a missing value.
class AnalyticsValue {
public:
    AnalyticsValue(std::nullptr_t) {}
    AnalyticsValue(std::string text) : value(std::move(text)) {}
    AnalyticsValue(std::string_view text) : value(std::string(text)) {}
    AnalyticsValue(const char* text) : value(text ? Value(std::string(text)) : Value(nullptr)) {}
    AnalyticsValue(bool flag) : value(flag) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) AnalyticsValue(T number)
        : value(static_cast<std::int64_t>(number)) {}
    // A float keeps its own shortest text: widened first, 0.1f would read 0.10000000149011612.
    AnalyticsValue(float number) : value(number) {}
    AnalyticsValue(double number) : value(number) {}

    // "" for a missing value, "true"/"false", decimal integers, the shortest text that reads
    // back as the same number.
    std::string text() const;

private:
    using Value = std::variant<std::nullptr_t, bool, std::int64_t, float, double, std::string>;
    Value value;
};

class AnalyticsImp final : public Behaviour {
    GS_COMPONENT(AnalyticsImp)

public:
    // Keys in the order the caller gave them.
    using Parameters = std::vector<std::pair<std::string, AnalyticsValue>>;
    using TextParameters = Analytics::Parameters;

    // A distribution-channel tag game code may set; nothing reads it yet.
    static inline std::string Channel;

    void onCreate() override;

    // `valueSum` has no place in the analytics record; it is taken so callers keep one form.
    static void LogAppEvent(std::string_view name, std::optional<float> valueSum,
                            const Parameters& parameters);
    static void LogAppEvent(std::string_view name, const Parameters& parameters);
    static void LogAppEvent(std::string_view name, std::string_view key,
                            const AnalyticsValue& value);

    // None for no parameters. A key given twice keeps its first place and its last value, as a
    // dictionary assigned in order would.
    static std::optional<TextParameters> dictionary2Parameters(const Parameters& parameters);
};

}  // namespace gs
