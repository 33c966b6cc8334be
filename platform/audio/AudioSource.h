#pragma once

// A sound emitter on a game object. It plays its own clip (once or looped) on its own channel
// and any number of one-shots on the shared channels. A source flagged as music reports its
// play, stop, pause and resume to the trace as `music`; other sources report what they start
// as `sound`.
//
// Pitch takes effect when a clip starts; what already plays keeps the pitch it started with.

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

#include <memory>

namespace gs {

class AudioSystem;

class AudioSource final : public Component {
    GS_COMPONENT(AudioSource)

public:
    static constexpr float minPitch = 0.05f;
    static constexpr float maxPitch = 3.0f;

    AudioSource();
    // A copy takes the settings (clip, loop, pitch, music flag), never the playback.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    void fields(FieldVisitor& v) override;

    const std::shared_ptr<AudioClip>& clip() const { return clipAsset.ptr; }
    void setClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return looping; }
    void setLoop(bool on) { looping = on; }
    float pitch() const { return pitchValue; }
    void setPitch(float pitch);
    bool isMusic() const { return music; }
    void setMusic(bool on) { music = on; }

    // Starts the source's clip from the beginning (restarting it if it played).
    void play();
    void playOneShot(std::shared_ptr<AudioClip> clip);
    // Ends the clip and every one-shot of this source.
    void stop();
    void pause();
    // Continues what `pause` held, where it was; after `stop` there is nothing to continue.
    void unPause();

    // Something of this source is sounding (paused voices do not count).
    bool isPlaying() const;
    bool isPaused() const { return mainActive && mainPaused; }
    // Position in the source's clip, seconds.
    double time() const { return mainActive ? position : 0.0; }

private:
    friend class AudioSystem;
    void advance(double seconds);
    void recordMusic(const char* op) const;
    void detached() { system = nullptr; }

    Asset<AudioClip> clipAsset;
    bool looping = false;
    float pitchValue = 1.0f;
    bool music = false;

    AudioSystem* system = nullptr;
    int channel = -1;
    bool mainActive = false;
    bool mainPaused = false;
    double position = 0;
    float mainPitch = 1.0f;
    bool mainLoop = false;
    std::shared_ptr<AudioClip> mainClip;
};

}  // namespace gs
