/*
 * Turns event parameters of mixed kinds into text and passes each named event to the device's
 * analytics service. The two shorter LogAppEvent overloads forward to the first, which converts
 * the list through dictionary2Parameters, and that asks AnalyticsValue::text for each value. The
 * logging calls are static and keep no state, so they need the Device service but no AnalyticsImp
 * instance.
 */
#include "monetization/AnalyticsImp.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Portable.h"
#include "platform/device/Device.h"

#include <algorithm>
#include <charconv>

namespace gs {

namespace {

std::string numberText(std::int64_t number) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so it fits; to_chars
    // writes no terminator, hence the end pointer.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}
std::string numberText(float number) {
    return shortestText(number);
}
std::string numberText(double number) {
    return shortestText(number);
}

}  // namespace

std::string AnalyticsValue::text() const {
    struct Visitor {
        std::string operator()(std::nullptr_t) const { return {}; }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
        std::string operator()(std::int64_t number) const { return numberText(number); }
        // Without this overload a float would silently promote to the double one and print its
        // widened digits.
        std::string operator()(float number) const { return numberText(number); }
        std::string operator()(double number) const { return numberText(number); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

void AnalyticsImp::onCreate() {
    const DeviceFacts& facts = service<Device>().facts();
    log::error("dvn 版本:{} 包名:{}", facts.appVersion(), facts.packageId());
}

void AnalyticsImp::LogAppEvent(std::string_view name, std::optional<float>,
                               const Parameters& parameters) {
    std::optional<TextParameters> text = dictionary2Parameters(parameters);
    // An event without parameters is still sent, with an empty list.
    service<Device>().analytics().event(name, text ? *text : TextParameters{});
}

void AnalyticsImp::LogAppEvent(std::string_view name, const Parameters& parameters) {
    LogAppEvent(name, 0.0f, parameters);
}

void AnalyticsImp::LogAppEvent(std::string_view name, std::string_view key,
                               const AnalyticsValue& value) {
    LogAppEvent(name, 0.0f, Parameters{{std::string(key), value}});
}

std::optional<AnalyticsImp::TextParameters> AnalyticsImp::dictionary2Parameters(
    const Parameters& parameters) {
    if (parameters.empty())
        return std::nullopt;
    TextParameters text;
    text.reserve(parameters.size());
    for (const auto& [key, value] : parameters) {
        // A linear search keeps the caller's order: a=1, b=2, a=3 becomes a=3, b=2.
        auto same = std::find_if(text.begin(), text.end(),
                                 [&k = key](const auto& entry) { return entry.first == k; });
        if (same != text.end())
            same->second = value.text();
        else
            text.emplace_back(key, value.text());
    }
    return text;
}

}  // namespace gs
