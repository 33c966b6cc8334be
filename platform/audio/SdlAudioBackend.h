#pragma once

// Sound through SDL2_mixer: every clip is decoded once to the mixer's format (16-bit mono at
// 22050 Hz, what the game's sounds are recorded in), and each voice plays on a mixer channel of
// its own. A pitch other than 1 plays a resampled copy of the
// clip, made on first use and kept with it. A streamed clip is the mixer's one music stream,
// read from its file as it plays; the channel that started it owns it until it is stopped or
// another stream, or a clip on that channel, takes its place.

#include "platform/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace gs {

class SdlAudioBackend final : public AudioBackend {
public:
    // Opens the sound device; null, with the reason in `error`, when there is none.
    static std::unique_ptr<SdlAudioBackend> open(std::string& error);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    std::string_view name() const override { return "sdl"; }
    Decoded decode(const std::filesystem::path& file, bool streamed) override;
    void play(int channel, const AudioClip& clip, float pitch, bool loop) override;
    void stop(int channel) override;
    void pause(int channel) override;
    void resume(int channel) override;

    // What the mixer itself says about a channel, for tests of this backend.
    bool channelPlaying(int channel) const;
    bool channelPaused(int channel) const;

private:
    SdlAudioBackend(int frequency, unsigned short format, int channels);
    void ensureChannel(int channel);

    int frequency;
    unsigned short format;
    int outputChannels;
    int allocated = 0;
    int streamChannel = -1;  // the channel whose clip the music stream plays, -1 for none
};

}  // namespace gs
