#pragma once

// Drives the tweens of the running game. The engine builds one and calls `advance` once per
// frame, after the routines (frame step 6).

#include "platform/time/Time.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <vector>

namespace gs {

class TweenService {
public:
    // The project's one ease setting: every tween uses it unless told otherwise.
    static constexpr Ease defaultEase = Ease::OutQuad;

    // Tweens play on `clock`, the engine's, which outlives the service.
    explicit TweenService(const Clock& clock);
    ~TweenService();
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    // Moves every playing tween to the present, in start order. Tweens started by their
    // callbacks take their first step in the next frame.
    void advance();

    // Takes a tween built by the tween functions and starts it now.
    Tween start(std::shared_ptr<TweenRecord> record);

private:
    const Clock& clock;
    std::vector<std::shared_ptr<TweenRecord>> playing;
    bool advancing = false;
};

}  // namespace gs
