#pragma once

// The sound of one run: the backend, the loaded clips and the playing voices. One-shots of
// every source share a fixed set of channels (the oldest gives way when all are busy); each
// source also has a channel of its own for its clip. Positions advance by the time step the
// frame loop hands to `update`, the same way on every backend.

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

class AudioSource;

class AudioSystem {
public:
    static constexpr int oneShotChannels = 16;

    struct Options {
        bool headless = false;  // true: the null backend without trying a device
    };

    // SDL2_mixer when the device opens, else the null backend (with one log line).
    static std::unique_ptr<AudioSystem> open(Options options);
    // Also makes clips loadable as assets of kind "AudioClip" (scene and template fields).
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The clip at a resource path without extension ("Audio/button"), from a .wav file or
    // else an .ogg one under the resources folder. Null when there is none or it is not audio,
    // with one log line; each path is looked up once.
    std::shared_ptr<AudioClip> loadClip(std::string_view path);
    // The same for a long track heard one at a time: where the backend can, it is read from
    // its file as it plays rather than held decoded. Only one such track sounds at once (a
    // second one started takes over), and it plays at its own pitch whatever its source's.
    // Found, missing and broken files are told apart and logged as for `loadClip`; a path
    // asked for both ways is two clips.
    std::shared_ptr<AudioClip> loadMusic(std::string_view path);

    // Advances every voice by `seconds` of real time.
    void update(double seconds);

    AudioBackend& backend() { return *device; }
    // One-shots playing now, from all sources.
    int oneShotsPlaying() const;

private:
    friend class AudioSource;
    struct OneShot {
        AudioSource* owner;
        std::shared_ptr<AudioClip> clip;
        double position = 0;
        float pitch = 1;
        bool paused = false;
    };

    using ClipMap = std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>;
    std::shared_ptr<AudioClip> lookUp(std::string_view path, bool report, bool streamed);
    int attach(AudioSource& source);
    void detach(AudioSource& source);
    void playOneShot(AudioSource& owner, std::shared_ptr<AudioClip> clip, float pitch);
    void stopOneShots(const AudioSource& owner);
    void pauseOneShots(const AudioSource& owner, bool paused);
    bool hasOneShotPlaying(const AudioSource& owner) const;

    std::unique_ptr<AudioBackend> device;
    ClipMap clips;
    ClipMap streams;
    std::vector<AudioSource*> sources;
    std::vector<int> freeChannels;
    int nextChannel = oneShotChannels;
    std::vector<OneShot> slots{oneShotChannels};  // index = channel; null owner = free
    std::vector<int> slotOrder;                   // busy one-shot channels, oldest first
};

}  // namespace gs
