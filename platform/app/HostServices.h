#pragma once

// What every run of the game installs around the engine, headless or in a window.

#include "platform/app/Engine.h"
#include "platform/app/Host.h"

#include <optional>

namespace gs {

struct RunEnvironment {
    // A window run uses the platform's audio device and opens URLs; a headless run records
    // the URLs and plays no sound.
    bool live = false;
    int screenWidth = 1280, screenHeight = 720;
    // What the display reports; the command line's --dpi wins over it.
    std::optional<float> displayDpi;
};

// The device services (settings store, files, HTTP, facts with the command line's overrides),
// the audio system and the screen's size and density.
void installServices(const HostOptions& options, const RunEnvironment& environment);

// Polls HTTP, reaps URL openers and advances audio once a frame.
class DeviceFrame final : public FrameSystem {
public:
    void afterUpdate() override;
};

}  // namespace gs
