#include "platform/render/Screen.h"

#include <algorithm>

namespace gs {

namespace {
int screenWidth = 1280;
int screenHeight = 720;
float reportedDpi = 0;
}  // namespace

int Screen::width() {
    return screenWidth;
}
int Screen::height() {
    return screenHeight;
}
float Screen::dpi() {
    return reportedDpi > 0 ? reportedDpi : kFallbackDpi;
}

void Screen::setSize(int w, int h) {
    // A zero-sized window (minimised) must not turn projections into divisions by zero.
    screenWidth = std::max(w, 1);
    screenHeight = std::max(h, 1);
}

void Screen::setDpi(float reported) {
    reportedDpi = reported;
}

}  // namespace gs
