#pragma once

// What sits under the audio system: something that decodes clips and plays them on numbered
// channels. The system keeps all playback state itself (which voice plays, where it is, what
// is paused), so the SDL2_mixer backend and the silent one behave the same to the game.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace gs {

class AudioBackend {
public:
    struct Decoded {
        double length = 0;                     // seconds
        std::unique_ptr<ClipSamples> samples;  // may stay empty for a backend that plays nothing
        std::string error;                     // set when the file is not audio it can read
    };

    virtual ~AudioBackend() = default;

    virtual std::string_view name() const = 0;
    // `streamed`: the clip is read from its file as it plays instead of held decoded, for a
    // long track heard one at a time (the music). A backend may hold it whole all the same.
    virtual Decoded decode(const std::filesystem::path& file, bool streamed) = 0;
    // Starts `clip` on `channel` from its beginning, replacing what played there. `pitch`
    // scales speed and frequency together.
    virtual void play(int channel, const AudioClip& clip, float pitch, bool loop) = 0;
    virtual void stop(int channel) = 0;
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
};

}  // namespace gs
