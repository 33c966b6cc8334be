#pragma once

// The share of the window's width and height the 3D scene is drawn at. Fixed, or automatic:
// it follows the frames' busy time (the work of a frame up to its presentation, without the
// wait that paces it) and steps down when the frames miss the target rate, back up when they
// leave a clear margin, as phone games do on weak GPUs. The pixel work grows with the square
// of the scale, so a step down aims straight at the budget. A step down that does not make
// the frames faster is taken back: where the copy up to the window costs as much as the
// smaller scene saves (a software rasteriser does), drawing smaller only blurs the picture;
// and a scale that still misses the target with no step left tries full size once again.

#include <array>
#include <cstddef>

namespace gs {

struct RenderScaleMode {
    bool automatic = false;
    // The fixed scale, or the one an automatic run starts at.
    float scale = 1;
    float minScale = 0.5f;
    int targetFrameRate = 60;
};

class RenderScaleController {
public:
    static constexpr float kMaxScale = 1;
    // Frames judged together, and frames left out after a change while it settles.
    static constexpr size_t kWindow = 30;
    static constexpr size_t kSettle = 10;

    explicit RenderScaleController(RenderScaleMode mode = {});

    void setMode(RenderScaleMode mode);

    // A frame's busy time, seconds.
    void frameDone(double seconds);
    float scale() const { return value; }

private:
    void change(float next);

    RenderScaleMode current;
    float value = 1;
    std::array<double, kWindow> samples{};
    size_t count = 0;
    size_t settle = 0;
    // The scale of the last step down and the median frame there, until the first window
    // judged after it says whether the step paid.
    float steppedFrom = 0;
    double medianBefore = 0;
    // The scale a try at full size was made from, until the window after it says whether
    // full size is slower; and whether such a try is due.
    float probedFrom = 0;
    bool mayProbe = false;
    // No step goes below this scale (0: none), since the last step below it did not pay;
    // lifted when the frames there grow clearly slower than they were, as the work may have
    // changed.
    float noGainBelow = 0;
    double medianAtNoGain = 0;
};

}  // namespace gs
