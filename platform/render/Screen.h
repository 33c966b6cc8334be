#pragma once

// The size and density of the display the game draws on, kept by the running engine. The host
// sets them from the window or the command line; game code only reads them.

namespace gs {

struct ScreenState {
    int width = 1280, height = 720;
    float reportedDpi = 0;  // 0 or less: unknown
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

    static constexpr float kFallbackDpi = 160;
};

}  // namespace gs
