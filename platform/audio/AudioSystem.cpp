/*
 * Keeps the playback state of one-shots and the cache of loaded clips, and tells the backend what
 * to sound. A one-shot takes a slot whose index is its channel number, and `slotOrder` lists the
 * busy slots by age; a slot has an owner exactly while its channel is in that list, so code that
 * changes one must change the other. Sources attach to get a channel above the shared ones, are
 * advanced by `update`, and detach to give the channel back. One-shots end by the clock kept here,
 * not by asking the device.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/data/Assets.h"
#include "platform/data/Resources.h"

#include <algorithm>

namespace gs {

std::unique_ptr<AudioSystem> AudioSystem::open(Options options) {
    if (options.headless)
        return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>());
    // Filled in by the backend when it fails to open, and used only for the log line below.
    std::string error;
    if (auto sdl = SdlAudioBackend::open(error))
        return std::make_unique<AudioSystem>(std::move(sdl));
    log::info("sound is off: no sound device ({})", error);
    return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>());
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : device(std::move(backend)) {
    // Scene data names clips by path; they come from the running engine's system when the
    // scene loads. The data layer logs what it could not load, so this loader stays quiet.
    Assets::registerKind(std::string(AudioClip::assetKind),
                         [](const std::string& path) -> std::shared_ptr<void> {
                             // Looked up at each call instead of capturing `this`, so the
                             // registered loader does not hold on to a system that has since been
                             // destroyed. With no system running the asset is null.
                             AudioSystem* audio = findService<AudioSystem>();
                             return audio ? audio->lookUp(path, false, false) : nullptr;
                         });
}

AudioSystem::~AudioSystem() {
    // Sources may outlive the system; clearing their pointer keeps them from calling back into it.
    for (AudioSource* source : sources)
        source->detached();
    clips.clear();
    streams.clear();
}

std::shared_ptr<AudioClip> AudioSystem::loadClip(std::string_view path) {
    return lookUp(path, true, false);
}

std::shared_ptr<AudioClip> AudioSystem::loadMusic(std::string_view path) {
    return lookUp(path, true, true);
}

std::shared_ptr<AudioClip> AudioSystem::lookUp(std::string_view path, bool report, bool streamed) {
    ClipMap& loaded = streamed ? streams : clips;
    if (auto it = loaded.find(path); it != loaded.end())
        return it->second;
    std::shared_ptr<AudioClip> clip;
    if (!Resources::isValidPath(path)) {
        if (report)
            log::error("Audio clip path \"{}\" is not a resource path", Resources::printable(path));
    } else if (auto file = Resources::filePath(path, {"wav", "ogg"}); !file) {
        if (report)
            log::warn("Audio clip {} not found", path);
    } else if (auto decoded = device->decode(*file, streamed); !decoded.error.empty()) {
        if (report)
            log::error("Audio clip {} is not audio that can be played: {}", file->string(),
                       decoded.error);
    } else {
        clip = std::make_shared<AudioClip>(std::string(path), decoded.length,
                                           std::move(decoded.samples));
    }
    // Failures are stored too, as null. A later request for the same path in the same map returns
    // that null without touching the file or logging, even if the first request was a quiet one.
    loaded.emplace(std::string(path), clip);
    return clip;
}

void AudioSystem::update(double seconds) {
    if (seconds <= 0)
        return;
    for (AudioSource* source : sources)
        source->advance(seconds);
    std::erase_if(slotOrder, [&](int channel) {
        OneShot& shot = slots[static_cast<size_t>(channel)];
        // Position counts seconds of the clip, not of real time: at pitch 1.5 a 3-second clip is
        // over after 2 seconds. A paused shot stays where it is and so keeps its slot.
        if (!shot.paused)
            shot.position += seconds * shot.pitch;
        if (shot.position < shot.clip->length())
            return false;
        // Clearing the owner is what marks the slot free for `playOneShot`; returning true drops
        // the channel from the order list in the same step.
        shot = OneShot{};
        return true;
    });
}

int AudioSystem::oneShotsPlaying() const {
    return static_cast<int>(std::count_if(slotOrder.begin(), slotOrder.end(), [&](int c) {
        return !slots[static_cast<size_t>(c)].paused;
    }));
}

int AudioSystem::attach(AudioSource& source) {
    sources.push_back(&source);
    // Freed channels are reused before new numbers are handed out: if 16 and 17 are taken and 16
    // is given back, the next source gets 16, not 18. This keeps the range a backend must allocate
    // small.
    if (!freeChannels.empty()) {
        int channel = freeChannels.back();
        freeChannels.pop_back();
        return channel;
    }
    return nextChannel++;
}

void AudioSystem::detach(AudioSource& source) {
    stopOneShots(source);
    std::erase(sources, &source);
    // Stopped before the number is freed, so the next source to receive it does not inherit a
    // sound.
    device->stop(source.channel);
    freeChannels.push_back(source.channel);
}

void AudioSystem::playOneShot(AudioSource& owner, std::shared_ptr<AudioClip> clip, float pitch) {
    int channel = -1;
    for (int c = 0; c < oneShotChannels; ++c) {
        if (!slots[static_cast<size_t>(c)].owner) {
            channel = c;
            break;
        }
    }
    // No free slot means all 16 are in `slotOrder`, so its front exists.
    if (channel < 0) {
        // Every shared channel is busy: the oldest one-shot gives way.
        channel = slotOrder.front();
        slotOrder.erase(slotOrder.begin());
        device->stop(channel);
    }
    slots[static_cast<size_t>(channel)] = OneShot{&owner, clip, 0.0, pitch, false};
    slotOrder.push_back(channel);
    device->play(channel, *clip, pitch, false);
    trace::record("sound", {{"clip", clip->path()}});
}

void AudioSystem::stopOneShots(const AudioSource& owner) {
    std::erase_if(slotOrder, [&](int channel) {
        OneShot& shot = slots[static_cast<size_t>(channel)];
        if (shot.owner != &owner)
            return false;
        device->stop(channel);
        shot = OneShot{};
        return true;
    });
}

void AudioSystem::pauseOneShots(const AudioSource& owner, bool paused) {
    for (int channel : slotOrder) {
        OneShot& shot = slots[static_cast<size_t>(channel)];
        // Shots already in the wanted state are skipped, so the device is told only about real
        // changes.
        if (shot.owner != &owner || shot.paused == paused)
            continue;
        shot.paused = paused;
        if (paused)
            device->pause(channel);
        else
            device->resume(channel);
    }
}

bool AudioSystem::hasOneShotPlaying(const AudioSource& owner) const {
    return std::any_of(slotOrder.begin(), slotOrder.end(), [&](int channel) {
        const OneShot& shot = slots[static_cast<size_t>(channel)];
        return shot.owner == &owner && !shot.paused;
    });
}

}  // namespace gs
