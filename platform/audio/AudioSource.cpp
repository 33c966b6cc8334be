/*
 * Plays a source's main clip on the channel the audio system gave it, and passes one-shots to that
 * system. Whether the clip is active, paused and how far along it is are kept here and not asked
 * of the backend: the controls update them as they drive the channel, and advance() moves the
 * position and ends a clip that has run out. Without a system the controls do nothing.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Context.h"
#include "platform/core/Trace.h"

#include <algorithm>
#include <cmath>

namespace gs {

// A source made outside a run (a component inspected by tools) stays silent, as one whose
// system has gone does.
AudioSource::AudioSource() : system(findService<AudioSystem>()) {
    if (system)
        channel = system->attach(*this);
}

// Copies the settings but no playback state, and attaches for a channel of its own.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clipAsset(other.clipAsset),
      looping(other.looping),
      pitchValue(other.pitchValue),
      music(other.music),
      system(findService<AudioSystem>()) {
    if (system)
        channel = system->attach(*this);
}

AudioSource::~AudioSource() {
    if (system)
        system->detach(*this);
}

void AudioSource::fields(FieldVisitor& v) {
    v.field("clip", clipAsset);
    v.field("loop", looping);
    v.field("pitch", pitchValue);
    v.field("music", music);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    // The path is read before the move below empties `clip`.
    clipAsset.path = clip ? clip->path() : std::string();
    clipAsset.ptr = std::move(clip);
}

void AudioSource::setPitch(float pitch) {
    // Clamping would let NaN through, so a value that is not finite becomes 1.
    pitchValue = std::isfinite(pitch) ? std::clamp(pitch, minPitch, maxPitch) : 1.0f;
}

void AudioSource::play() {
    if (!system)
        return;
    system->backend().stop(channel);
    mainActive = false;
    if (!clip())
        return;
    // Clip, pitch and loop are fixed here for this playback; later changes to the settings wait
    // for the next play().
    mainClip = clip();
    mainActive = true;
    mainPaused = false;
    position = 0;
    // Clamped again because fields() exposes pitchValue without going through setPitch().
    mainPitch = std::clamp(pitchValue, minPitch, maxPitch);
    mainLoop = looping;
    system->backend().play(channel, *mainClip, mainPitch, mainLoop);
    if (music)
        recordMusic("play");
    else
        trace::record("sound", {{"clip", mainClip->path()}});
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot) {
    if (!system || !oneShot)
        return;
    system->playOneShot(*this, std::move(oneShot), std::clamp(pitchValue, minPitch, maxPitch));
}

void AudioSource::stop() {
    if (!system)
        return;
    // Comes before the mainActive check, as one-shots can sound while no main clip plays.
    system->stopOneShots(*this);
    if (!mainActive)
        return;
    system->backend().stop(channel);
    mainActive = false;
    mainPaused = false;
    position = 0;
    if (music)
        recordMusic("stop");
}

void AudioSource::pause() {
    if (!system)
        return;
    system->pauseOneShots(*this, true);
    if (!mainActive || mainPaused)
        return;
    mainPaused = true;
    system->backend().pause(channel);
    if (music)
        recordMusic("pause");
}

void AudioSource::unPause() {
    if (!system)
        return;
    system->pauseOneShots(*this, false);
    if (!mainActive || !mainPaused)
        return;
    mainPaused = false;
    system->backend().resume(channel);
    if (music)
        recordMusic("resume");
}

bool AudioSource::isPlaying() const {
    if (mainActive && !mainPaused)
        return true;
    return system && system->hasOneShotPlaying(*this);
}

void AudioSource::advance(double seconds) {
    if (!mainActive || mainPaused)
        return;
    // Pitch scales speed: at pitch 2, half a second moves the clip on by one.
    position += seconds * mainPitch;
    double length = mainClip->length();
    if (position < length)
        return;
    // A 2 s loop reaching 2.3 s goes on from 0.3 s. A clip of zero length ends even when looping,
    // since fmod by zero gives NaN.
    if (mainLoop && length > 0) {
        position = std::fmod(position, length);
        return;
    }
    mainActive = false;
    position = 0;
}

void AudioSource::recordMusic(const char* op) const {
    trace::record("music", {{"op", op}, {"clip", mainClip ? mainClip->path() : std::string()}});
}

}  // namespace gs
