#pragma once

// How the GL backend draws what the scene data leaves open: the sky, the fog that fades far
// things into the sky's horizon, and the one font every text is set in (SDL2_ttf cannot fall
// back to a second font, so it must cover Chinese as well as English). They come from
// resources/settings/render.json; a missing file gives the defaults below, a faulty one logs a
// line and gives them too.

#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/render/RenderScaleController.h"

#include <string>

namespace gs {

struct RenderSettings {
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // A font file: an absolute path, or a resource path (with its .ttf, .ttc or .otf).
    std::string font = kDefaultFont;
    int fontFace = 0;
    Color skyZenith = {0.23f, 0.45f, 0.78f, 1};
    Color skyHorizon = {0.72f, 0.82f, 0.92f, 1};
    // Below the horizon, where no ground covers the view.
    Color skyNadir = {0.42f, 0.47f, 0.5f, 1};
    // Distances from the camera, world units: fog begins, and everything is sky colour.
    float fogStart = 250;
    float fogEnd = 950;
    // What a frame without a camera shows behind its UI.
    Color background = Color::black();
    // The share of the window's width and height the 3D scene is drawn at (the UI is always
    // drawn at full size), and whether it follows the frame rate on its own, between
    // minRenderScale and full size, to hold targetFrameRate.
    float renderScale = 1;
    bool autoRenderScale = false;
    float minRenderScale = 0.5f;
    int targetFrameRate = 60;

    void fields(FieldVisitor& v);
    RenderScaleMode scaleMode() const;

    static RenderSettings load();
};

}  // namespace gs
