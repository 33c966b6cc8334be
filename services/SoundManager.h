#pragma once

// The game's effects and its one background track, following the music and sound settings.
// The manager makes itself on first use of `Instance`: an object named "SoundManager", kept
// across scene loads, with this behaviour and two audio sources on it (effects, then music).
// All eight effects and the music are loaded once, then; a missing clip is kept as none and
// simply not heard.
//
// The settings are copied at creation and then follow the bus: switching music off stops the
// track inside the setter's call, switching it on starts it there.

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace gs {

class SoundManager final : public Behaviour {
    GS_COMPONENT(SoundManager)

public:
    enum class Sound {
        button = 0,
        playerShoot = 1,
        enemyShoot = 2,
        enemyExplod = 3,
        targetLandExplod = 4,
        targetOilExplod = 5,
        missileExplod = 6,
        playerOnHit = 7,
    };
    static constexpr std::array<Sound, 8> allSounds{
        Sound::button,           Sound::playerShoot,     Sound::enemyShoot,    Sound::enemyExplod,
        Sound::targetLandExplod, Sound::targetOilExplod, Sound::missileExplod, Sound::playerOnHit};
    using SoundCache = std::map<Sound, std::shared_ptr<AudioClip>>;

    static constexpr std::string_view objectName = "SoundManager";
    static constexpr std::string_view musicPath = "Audio/bg_normal";
    // "playerShoot"; "" for a value outside the enumeration.
    static std::string_view nameOf(Sound sound);
    // "Audio/playerShoot".
    static std::string pathOf(Sound sound);

    // Needs a running world: the first call builds the manager in it.
    static SoundManager& Instance();

    SoundManager() = default;
    // A copy is a new manager with nothing of the original's playback or settings.
    SoundManager(const SoundManager& other) : Behaviour(other) {}

    // One-shots on the effects source, so effects overlap; nothing while sound is off.
    void playSound(Sound sound);
    void playSound(const std::shared_ptr<AudioClip>& clip);
    void stopCurrentSound();

    // Starts the music when it is allowed and not already playing; a playing track goes on.
    void playBg();
    // Stops the track, paused or not, so a later resumeBg has nothing to continue.
    void stopBg();
    // Pauses are counted: the music goes on at the resume that answers the last pause, so a
    // pause panel still up when an ad closes keeps it waiting. A track started meanwhile
    // waits paused too.
    void pauseBg();
    void resumeBg();
    // Both sources back to normal pitch.
    void noSlowdown();
    const std::shared_ptr<AudioClip>& getBgClip() const { return bg_normal; }

    void onMusicStatusChanged();
    void onSoundStatusChanged();

    AudioSource* audioSource() const { return effects.get(); }
    AudioSource* bgAudioSource() const { return music.get(); }
    const SoundCache& soundCache() const { return cache; }
    bool isSoundOn() const { return soundOn; }
    bool isMusicOn() const { return musicOn; }

    void onCreate() override;

private:
    void setUp();
    std::shared_ptr<AudioClip> clipFor(Sound sound);

    static Ref<SoundManager> instance;

    Ref<AudioSource> effects;
    Ref<AudioSource> music;
    SoundCache cache;
    std::shared_ptr<AudioClip> bg_normal;
    bool soundOn = false;
    bool musicOn = false;
    int bgPauses = 0;
    bool ready = false;
};

}  // namespace gs
