/*
 * Names the render settings for a field visitor and loads them from JSON. load() accepts a file as
 * a whole or not at all: if it is missing, unreadable, malformed or refused by the field reader,
 * the built-in defaults are returned.
 */
#include "platform/render/gl/RenderSettings.h"

#include "platform/core/Log.h"
#include "platform/data/JsonFieldReader.h"
#include "platform/data/Resources.h"

#include <nlohmann/json.hpp>

namespace gs {

namespace {
constexpr std::string_view kSettingsPath = "settings/render";
}

void RenderSettings::fields(FieldVisitor& v) {
    v.field("font", font);
    v.field("fontFace", fontFace);
    v.field("skyZenith", skyZenith);
    v.field("skyHorizon", skyHorizon);
    v.field("skyNadir", skyNadir);
    v.field("fogStart", fogStart);
    v.field("fogEnd", fogEnd);
    v.field("background", background);
    v.field("renderScale", renderScale);
    v.field("autoRenderScale", autoRenderScale);
    v.field("minRenderScale", minRenderScale);
    v.field("targetFrameRate", targetFrameRate);
}

RenderScaleMode RenderSettings::scaleMode() const {
    return {.automatic = autoRenderScale,
            .scale = renderScale,
            .minScale = minRenderScale,
            .targetFrameRate = targetFrameRate};
}

RenderSettings RenderSettings::load() {
    RenderSettings defaults;
    if (!Resources::exists(kSettingsPath, "json"))
        return defaults;
    const std::string file = Resources::displayName(kSettingsPath, "json");
    auto text = Resources::readText(kSettingsPath, "json");
    // Passing false turns parse exceptions off, so broken JSON comes back as a discarded value.
    // Text that could not be read gives a null value instead, which is not discarded, hence the
    // separate test of text.
    auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!text || json.is_discarded()) {
        log::error("render settings: {} is not JSON; using the defaults", file);
        return defaults;
    }
    // Read into a second object, so an error part way through leaves the defaults untouched.
    RenderSettings s;
    if (auto err = JsonFieldReader::read(s, json)) {
        log::error("render settings: {}: {}; using the defaults", file, *err);
        return defaults;
    }
    return s;
}

}  // namespace gs
