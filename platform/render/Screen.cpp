/*
 * Reads and writes the one ScreenState that the running engine holds as a service, so that service
 * must exist before any call here. Setters store what they are given, apart from the size, which
 * is kept at 1 or more. Turning and clamping of insets happen on each read, so a later resize
 * needs no second call.
 */
#include "platform/render/Screen.h"

#include "platform/core/Context.h"

#include <algorithm>

namespace gs {

int Screen::width() {
    return service<ScreenState>().width;
}
int Screen::height() {
    return service<ScreenState>().height;
}
float Screen::dpi() {
    const float reported = service<ScreenState>().reportedDpi;
    return reported > 0 ? reported : kFallbackDpi;
}

void Screen::setSize(int w, int h) {
    // A zero-sized window (minimised) must not turn projections into divisions by zero.
    ScreenState& s = service<ScreenState>();
    s.width = std::max(w, 1);
    s.height = std::max(h, 1);
}

void Screen::setDpi(float reported) {
    service<ScreenState>().reportedDpi = reported;
}

SafeAreaInsets Screen::safeAreaInsets() {
    const ScreenState& s = service<ScreenState>();
    if (!s.insetsOverride)
        return s.reportedInsets;
    const SafeAreaInsets& given = *s.insetsOverride;
    const bool portrait = s.height > s.width;
    // Equal width and height count as landscape, here and where the override is stored.
    if (portrait == s.overrideForPortrait)
        return given;
    // Turned to the left, the top edge becomes the left one; turned back, the left edge
    // becomes the top one again.
    if (s.overrideForPortrait)
        return {given.top, given.right, given.bottom, given.left};
    // Landscape insets of left 80, right 20 become top 80, bottom 20.
    return {given.bottom, given.left, given.top, given.right};
}

Rect Screen::safeArea() {
    const ScreenState& s = service<ScreenState>();
    const SafeAreaInsets in = safeAreaInsets();
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float left = std::clamp(in.left, 0.0f, w), right = std::clamp(in.right, 0.0f, w);
    const float bottom = std::clamp(in.bottom, 0.0f, h), top = std::clamp(in.top, 0.0f, h);
    // Insets that exactly meet also give the empty rectangle.
    if (left + right >= w || bottom + top >= h)
        return {w * 0.5f, h * 0.5f, 0, 0};
    return {left, bottom, w - left - right, h - bottom - top};
}

void Screen::setReportedSafeAreaInsets(SafeAreaInsets insets) {
    service<ScreenState>().reportedInsets = insets;
}

void Screen::setSafeAreaInsetsOverride(std::optional<SafeAreaInsets> insets) {
    ScreenState& s = service<ScreenState>();
    s.insetsOverride = insets;
    // Taken from the size at this moment, so setSize must come first.
    s.overrideForPortrait = s.height > s.width;
}

}  // namespace gs
