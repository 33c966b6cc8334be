#pragma once

// The size and density of the display the game draws on, and its safe area, kept by the
// running engine. The host sets them from the window or the command line; game code only
// reads them.

#include "platform/render/Rect.h"

#include <optional>

namespace gs {

// Pixels at each edge of the screen that the game should keep its controls and texts out of:
// a notch, a camera hole, rounded corners, a home indicator, system bars.
struct SafeAreaInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

struct ScreenState {
    int width = 1280, height = 720;
    float reportedDpi = 0;  // 0 or less: unknown
    // What the platform reports for the screen as it is now.
    SafeAreaInsets reportedInsets;
    // Set by hand (the command line) for a screen of the orientation it was given for.
    std::optional<SafeAreaInsets> insetsOverride;
    bool overrideForPortrait = false;
};

class Screen {
public:
    // Pixels.
    static int width();
    static int height();
    // Dots per inch; displays that report none (0) count as 160.
    static float dpi();

    static void setSize(int width, int height);
    // As the display reports it; 0 or less stands for "unknown".
    static void setDpi(float reported);

    // The part of the screen clear of every inset, in pixels from the lower-left corner. Insets
    // that would leave less than nothing leave an empty rectangle at the screen's centre.
    static Rect safeArea();
    static SafeAreaInsets safeAreaInsets();
    // The platform's entry point: the insets the system reports for the screen as it is now,
    // again whenever they change (a turn of the phone, a browser's safe-area values).
    static void setReportedSafeAreaInsets(SafeAreaInsets insets);
    // Insets given by hand for tests and desktop trials, for the screen's orientation at the
    // moment they are given; they win over the platform's. When the screen turns, they turn
    // with it a quarter turn the way a phone turns to the left, so a notch at the top of a
    // portrait screen sits at the left of the landscape one. Nothing: the platform's again.
    static void setSafeAreaInsetsOverride(std::optional<SafeAreaInsets> insets);

    static constexpr float kFallbackDpi = 160;
};

}  // namespace gs
