#include "platform/audio/NullAudioBackend.h"

#include <SDL.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace gs {

namespace {

AudioBackend::Decoded wavLength(const std::filesystem::path& file) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &bytes))
        return {0, nullptr, SDL_GetError()};
    SDL_FreeWAV(buffer);
    double frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8.0 * spec.channels;
    if (spec.freq <= 0 || frameBytes <= 0)
        return {0, nullptr, "no samples"};
    return {bytes / frameBytes / spec.freq, nullptr, {}};
}

AudioBackend::Decoded oggLength(const std::filesystem::path& file) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_filename(file.c_str(), &error, nullptr);
    if (!v)
        return {0, nullptr, "not an Ogg Vorbis stream (error " + std::to_string(error) + ")"};
    double length = stb_vorbis_stream_length_in_seconds(v);
    stb_vorbis_close(v);
    return {length, nullptr, {}};
}

}  // namespace

AudioBackend::Decoded NullAudioBackend::decode(const std::filesystem::path& file, bool) {
    return file.extension() == ".ogg" ? oggLength(file) : wavLength(file);
}

}  // namespace gs
