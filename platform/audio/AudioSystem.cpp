#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/device/SafePath.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace gs {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<AudioSystem>& installed() {
    static std::unique_ptr<AudioSystem> system;
    return system;
}

fs::path defaultResources() {
    if (const char* env = std::getenv("GUNSIGHT_RESOURCES"); env && env[0])
        return env;
    return fs::current_path() / "resources";
}

}  // namespace

std::unique_ptr<AudioSystem> AudioSystem::open(Options options) {
    fs::path root = options.resources.empty() ? defaultResources() : options.resources;
    if (options.headless)
        return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>(), root);
    std::string error;
    if (auto sdl = SdlAudioBackend::open(error))
        return std::make_unique<AudioSystem>(std::move(sdl), root);
    log::warn("No sound device ({}); the game runs silent", error);
    return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>(), root);
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, fs::path resources)
    : device(std::move(backend)), resourceRoot(std::move(resources)) {}

AudioSystem::~AudioSystem() {
    for (AudioSource* source : sources)
        source->detached();
    clips.clear();
}

AudioSystem& AudioSystem::current() {
    auto& system = installed();
    if (!system)
        system = open(Options{.resources = {}, .headless = true});
    return *system;
}

void AudioSystem::setCurrent(std::unique_ptr<AudioSystem> system) {
    installed() = std::move(system);
}

std::shared_ptr<AudioClip> AudioSystem::loadClip(std::string_view path) {
    if (auto it = clips.find(path); it != clips.end())
        return it->second;
    std::shared_ptr<AudioClip> clip;
    if (auto relative = safeRelativePath(path)) {
        std::error_code ec;
        fs::path file;
        for (const char* ext : {".wav", ".ogg"}) {
            fs::path candidate = resourceRoot / *relative;
            candidate += ext;
            if (fs::is_regular_file(candidate, ec)) {
                file = candidate;
                break;
            }
        }
        if (file.empty()) {
            log::warn("Audio clip {} not found", path);
        } else if (auto decoded = device->decode(file); !decoded.error.empty()) {
            log::error("Audio clip {} is not audio that can be played: {}", file.string(),
                       decoded.error);
        } else {
            clip = std::make_shared<AudioClip>(std::string(path), decoded.length,
                                               std::move(decoded.samples));
        }
    } else {
        log::error("Audio clip path \"{}\" is not a resource path", path);
    }
    clips.emplace(std::string(path), clip);
    return clip;
}

void AudioSystem::update(double seconds) {
    if (seconds <= 0)
        return;
    for (AudioSource* source : sources)
        source->advance(seconds);
    std::erase_if(slotOrder, [&](int channel) {
        OneShot& shot = slots[static_cast<size_t>(channel)];
        if (!shot.paused)
            shot.position += seconds * shot.pitch;
        if (shot.position < shot.clip->length())
            return false;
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
