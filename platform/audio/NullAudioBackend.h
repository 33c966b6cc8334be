#pragma once

// The backend for runs without a sound device: it reads clip files (WAV and OGG) to learn
// their length and refuse what is not audio, and plays nothing.

#include "platform/audio/AudioBackend.h"

namespace gs {

class NullAudioBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "null"; }
    Decoded decode(const std::filesystem::path& file, bool streamed) override;
    void play(int, const AudioClip&, float, bool) override {}
    void stop(int) override {}
    void pause(int) override {}
    void resume(int) override {}
};

}  // namespace gs
