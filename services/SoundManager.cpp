/*
 * Plays one-shot effects and a looping music track through two audio sources on a single object.
 * Instance finds or builds that object, and setUp loads the clips, copies both settings and
 * subscribes to their change events. From then on the play calls consult the copied flags, which
 * the two event handlers refresh. A pause count, shared by playBg, pauseBg and resumeBg, decides
 * whether the music may sound.
 */
#include "services/SoundManager.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "services/MessageManager.h"
#include "services/PrefManager.h"

namespace gs {

namespace {

// Indexed by the numeric value of Sound, so the order here must match the enumerators; allSounds
// needs the same entries for preloading.
constexpr std::array<std::string_view, 8> soundNames{
    "button",           "playerShoot",     "enemyShoot",    "enemyExplod",
    "targetLandExplod", "targetOilExplod", "missileExplod", "playerOnHit"};

}  // namespace

Ref<SoundManager> SoundManager::instance;

std::string_view SoundManager::nameOf(Sound sound) {
    // A negative value turns into a huge index, so the one bound check below covers both ends.
    auto index = static_cast<size_t>(sound);
    return index < soundNames.size() ? soundNames[index] : std::string_view{};
}

std::string SoundManager::pathOf(Sound sound) {
    return "Audio/" + std::string(nameOf(sound));
}

SoundManager& SoundManager::Instance() {
    if (SoundManager* existing = instance.get())
        return *existing;
    GameObject* holder = service<World>().createObject(std::string(objectName));
    holder->keepAcrossScenes();
    auto* manager = holder->addComponent<SoundManager>();
    // While a scene is being built the world holds back onCreate; the manager is wanted now.
    if (!manager->ready) {
        // Set before setUp so that a nested Instance call finds this manager; when onCreate comes
        // later, ready makes it return at once.
        instance = manager;
        manager->setUp();
    }
    return *manager;
}

void SoundManager::onCreate() {
    if (ready)
        return;
    if (SoundManager* existing = instance.get(); existing && existing != this) {
        // Two managers would both follow the settings and play the music twice.
        log::warn("A second SoundManager on \"{}\" is removed; the game keeps the first one",
                  gameObject().name());
        // The duplicate leaves before setUp, so it has neither audio sources nor subscriptions.
        service<World>().destroy(*this);
        return;
    }
    instance = this;
    setUp();
}

void SoundManager::setUp() {
    ready = true;
    effects = gameObject().addComponent<AudioSource>();
    music = gameObject().addComponent<AudioSource>();
    music->setMusic(true);
    music->setLoop(true);
    bg_normal = service<AudioSystem>().loadMusic(musicPath);
    for (Sound sound : allSounds)
        clipFor(sound);
    soundOn = PrefManager::isSoundEnable();
    musicOn = PrefManager::isBgMusiceEnable();
    MessageManager& bus = MessageManager::instance();
    bus.Subscribe(MessageManager::Event::MUSIC_STATUS_CHANGE,
                  {*this, &SoundManager::onMusicStatusChanged});
    bus.Subscribe(MessageManager::Event::SOUND_STATUS_CHANGE,
                  {*this, &SoundManager::onSoundStatusChanged});
}

std::shared_ptr<AudioClip> SoundManager::clipFor(Sound sound) {
    if (auto it = cache.find(sound); it != cache.end())
        return it->second;
    // A value outside the enumeration gives null and leaves no cache entry.
    if (nameOf(sound).empty())
        return nullptr;
    // A missing clip is cached as none too, so it is looked up (and logged) once.
    return cache.emplace(sound, service<AudioSystem>().loadClip(pathOf(sound))).first->second;
}

void SoundManager::playSound(Sound sound) {
    if (!soundOn)
        return;
    playSound(clipFor(sound));
}

void SoundManager::playSound(const std::shared_ptr<AudioClip>& clip) {
    // Sound is checked here too, because callers may pass a clip directly.
    if (!soundOn || !clip)
        return;
    if (AudioSource* source = effects.get())
        source->playOneShot(clip);
}

void SoundManager::stopCurrentSound() {
    if (AudioSource* source = effects.get())
        source->stop();
}

void SoundManager::playBg() {
    if (!musicOn)
        return;
    AudioSource* source = music.get();
    if (!source)
        return;
    // Under a pending pause, a paused track keeps its position instead of restarting; with no
    // pause pending, a paused track starts over.
    if (source->clip() == bg_normal &&
        (source->isPlaying() || (bgPauses > 0 && source->isPaused())))
        return;
    source->stop();
    source->setClip(bg_normal);
    source->setLoop(true);
    source->play();
    // Started while paused (a scene loaded behind an ad, music switched on in the pause
    // panel), the track waits at its start for the last resume.
    if (bgPauses > 0)
        source->pause();
}

void SoundManager::stopBg() {
    AudioSource* source = music.get();
    // The pause count stays as it is, so a playBg before the last resume still starts paused.
    if (source && (source->isPlaying() || source->isPaused()))
        source->stop();
}

void SoundManager::pauseBg() {
    // Counted even when no music plays, so that a track started later knows it must wait.
    ++bgPauses;
    if (AudioSource* source = music.get())
        source->pause();
}

void SoundManager::resumeBg() {
    // After two pauses, the first resume takes the count from 2 to 1 and returns; the second
    // reaches 0 and continues the track. A surplus resume cannot push it below zero.
    if (bgPauses > 0)
        --bgPauses;
    if (bgPauses > 0)
        return;
    if (AudioSource* source = music.get())
        source->unPause();
}

void SoundManager::noSlowdown() {
    for (AudioSource* source : {effects.get(), music.get()})
        if (source)
            source->setPitch(1.0f);
}

void SoundManager::onMusicStatusChanged() {
    // The event brings no value, so the preference must already be stored when it is sent.
    musicOn = PrefManager::isBgMusiceEnable();
    if (musicOn)
        playBg();
    else
        stopBg();
}

void SoundManager::onSoundStatusChanged() {
    // Affects later playSound calls only; an effect already sounding plays on.
    soundOn = PrefManager::isSoundEnable();
}

}  // namespace gs
