#include "platform/audio/SdlAudioBackend.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <alsa/asoundlib.h>
#endif

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <vector>

namespace gs {

namespace {

constexpr int kMixRate = 22050;
constexpr int kMixChannels = 1;
// About 23 ms a buffer at that rate.
constexpr int kMixSamples = 512;
// A pause that the mixer lost to a tick count of 0 is made again a millisecond later, when the
// count has moved on; a few more tries only guard against a mixer that never reads it back.
constexpr int kPauseTries = 10;

struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using Chunk = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

struct MusicDeleter {
    void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
};
using Music = std::unique_ptr<Mix_Music, MusicDeleter>;

// A pitched copy owns its sample buffer; Mix_QuickLoad_RAW only points at it.
struct PitchedChunk {
    // Declared before the chunk so that it is destroyed after it: the chunk points into this
    // memory.
    std::vector<Uint8> buffer;
    Chunk chunk;
};

class SdlSamples final : public ClipSamples {
public:
    explicit SdlSamples(Chunk c) : original(std::move(c)) {}
    Mix_Chunk* forPitch(float pitch, int frequency, Uint16 format, int channels);
    size_t bytes() const override;

private:
    Chunk original;
    std::map<int, PitchedChunk> pitched;  // by pitch in hundredths
};

// Returns a chunk owned by this object. When a conversion step fails, the original is returned at
// normal pitch and nothing is stored, so the next call tries again.
Mix_Chunk* SdlSamples::forPitch(float pitch, int frequency, Uint16 format, int channels) {
    // Rounding to hundredths limits how many copies can pile up: 1.004 gives key 100 and uses the
    // original, 1.5 gives key 150.
    int key = static_cast<int>(std::lround(pitch * 100.0f));
    if (key == 100)
        return original.get();
    if (auto it = pitched.find(key); it != pitched.end())
        return it->second.chunk.get();
    // Played at `pitch`, a clip sounds as if recorded at frequency * pitch: convert from that
    // rate to the device's and the copy plays faster and higher (or slower and lower).
    int sourceRate = std::max(1, static_cast<int>(std::lround(frequency * key / 100.0)));
    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), sourceRate,
                                                 format, static_cast<Uint8>(channels), frequency);
    if (!stream)
        return original.get();
    PitchedChunk copy;
    // The flush makes the stream convert the tail it holds back for more input; without it the
    // size asked for below would miss the end of the clip.
    if (SDL_AudioStreamPut(stream, original->abuf, static_cast<int>(original->alen)) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        copy.buffer.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        int got =
            SDL_AudioStreamGet(stream, copy.buffer.data(), static_cast<int>(copy.buffer.size()));
        // Trims to what was really read; an error code of -1 becomes an empty buffer and so falls
        // back to the original.
        copy.buffer.resize(static_cast<size_t>(std::max(got, 0)));
    }
    SDL_FreeAudioStream(stream);
    if (copy.buffer.empty())
        return original.get();
    copy.chunk.reset(
        Mix_QuickLoad_RAW(copy.buffer.data(), static_cast<Uint32>(copy.buffer.size())));
    if (!copy.chunk)
        return original.get();
    // Moving a vector keeps its storage in place, so the chunk's pointer into the buffer stays
    // valid inside the map.
    return pitched.emplace(key, std::move(copy)).first->second.chunk.get();
}

size_t SdlSamples::bytes() const {
    size_t total = original->alen;
    for (const auto& [key, copy] : pitched)
        total += copy.buffer.size();
    return total;
}

// The mixer's music stream over the clip's file: only its read buffer is held.
class SdlStream final : public ClipSamples {
public:
    explicit SdlStream(Music m) : music(std::move(m)) {}
    Mix_Music* get() const { return music.get(); }
    size_t bytes() const override { return 0; }

private:
    Music music;
};

#ifndef __EMSCRIPTEN__
// The sound driver reports every device it probes and misses straight to the terminal; on a
// machine without a sound card that is a screenful before the one line that says sound is off.
void quietDriverReport(const char* file, int line, const char* function, int err, const char* fmt,
                       ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    log::debug("sound driver: {}:{} ({}) {}{}", file, line, function, text,
               err ? std::string(": ") + snd_strerror(err) : std::string());
}
#endif

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
#ifndef __EMSCRIPTEN__
    snd_lib_error_set_handler(quietDriverReport);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    // The mixer runs at the rate and width the game's sounds are recorded in, so a clip is
    // held as compactly as its file stores it (the music at CD rate in stereo would take four
    // times the memory for nothing heard). Where the device wants another format, SDL
    // converts the mixed stream a buffer at a time on its way out.
    if (Mix_OpenAudioDevice(kMixRate, AUDIO_S16SYS, kMixChannels, kMixSamples, nullptr, 0) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(frequency, format, channels));
}

SdlAudioBackend::SdlAudioBackend(int f, unsigned short fmt, int channels)
    : frequency(f), format(fmt), outputChannels(channels) {
    // An argument of -1 changes nothing and returns the current channel count.
    allocated = Mix_AllocateChannels(-1);
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioBackend::Decoded SdlAudioBackend::decode(const std::filesystem::path& file, bool streamed) {
    if (streamed) {
        Music music(Mix_LoadMUS(file.c_str()));
        if (!music)
            return {0, nullptr, Mix_GetError()};
        // The voice's place in the clip is kept by the audio system from this length, so a
        // stream that cannot say how long it is cannot be followed.
        double length = Mix_MusicDuration(music.get());
        if (!(length >= 0))
            return {0, nullptr, "its length is unknown"};
        return {length, std::make_unique<SdlStream>(std::move(music)), {}};
    }
    Chunk chunk(Mix_LoadWAV(file.c_str()));
    if (!chunk)
        return {0, nullptr, Mix_GetError()};
    double frameBytes = SDL_AUDIO_BITSIZE(format) / 8.0 * outputChannels;
    double length = chunk->alen / frameBytes / frequency;
    return {length, std::make_unique<SdlSamples>(std::move(chunk)), {}};
}

// Only ever grows the mixer: channel 20 needs 21 channels, as numbering starts at 0.
void SdlAudioBackend::ensureChannel(int channel) {
    if (channel < allocated)
        return;
    allocated = Mix_AllocateChannels(channel + 1);
}

void SdlAudioBackend::play(int channel, const AudioClip& clip, float pitch, bool loop) {
    if (channel == streamChannel) {
        Mix_HaltMusic();
        streamChannel = -1;
    }
    if (auto* stream = dynamic_cast<SdlStream*>(clip.samples())) {
        if (channel < allocated)
            Mix_HaltChannel(channel);
        // Whichever source's stream played gives way: there is one music stream.
        Mix_HaltMusic();
        streamChannel = Mix_PlayMusic(stream->get(), loop ? -1 : 0) == 0 ? channel : -1;
        return;
    }
    auto* samples = dynamic_cast<SdlSamples*>(clip.samples());
    if (!samples)
        return;
    ensureChannel(channel);
    Mix_Chunk* chunk = samples->forPitch(pitch, frequency, format, outputChannels);
    Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
}

void SdlAudioBackend::stop(int channel) {
    if (channel == streamChannel) {
        Mix_HaltMusic();
        streamChannel = -1;
    } else if (channel < allocated)
        Mix_HaltChannel(channel);
}

void SdlAudioBackend::pause(int channel) {
    if (channel == streamChannel) {
        Mix_PauseMusic();  // a flag of the mixer's own: it holds at any moment
        return;
    }
    if (channel >= allocated)
        return;
    // SDL2_mixer (2.6) keeps a channel's pause as SDL's tick count at that moment, and reads a
    // count of 0 as "not paused", both when asked and when it mixes: a pause in the first
    // millisecond of SDL's clock (which starts with the first subsystem, often the sound itself)
    // or in the millisecond its 32-bit count wraps, every 49.7 days, was lost, and the channel
    // played on. Such a pause is made again once the clock has moved on, a millisecond later.
    Mix_Pause(channel);
    for (int tries = 0;
         tries < kPauseTries && Mix_Playing(channel) != 0 && Mix_Paused(channel) == 0; ++tries) {
        SDL_Delay(1);
        Mix_Pause(channel);
    }
}

void SdlAudioBackend::resume(int channel) {
    if (channel == streamChannel)
        Mix_ResumeMusic();
    else if (channel < allocated)
        Mix_Resume(channel);
}

bool SdlAudioBackend::channelPlaying(int channel) const {
    if (channel == streamChannel)
        return Mix_PlayingMusic() != 0;
    return channel < allocated && Mix_Playing(channel) != 0;
}

bool SdlAudioBackend::channelPaused(int channel) const {
    if (channel == streamChannel)
        return Mix_PausedMusic() != 0;
    return channel < allocated && Mix_Paused(channel) != 0;
}

}  // namespace gs
