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

}  // namespace gs
