/*
 * Measures clips without keeping their samples: the extension picks a WAV or Ogg reader, which
 * returns the length in seconds or an error text. The audio system needs that length to know when
 * a voice ends, even though nothing sounds.
 */
#include "platform/audio/NullAudioBackend.h"

#include <SDL.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace gs {

namespace {

AudioBackend::Decoded wavLength(const std::filesystem::path& file) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &bytes))
        return {0, nullptr, SDL_GetError()};
    SDL_FreeWAV(buffer);
    // Bytes for one sample on every channel: 16-bit stereo gives 4, so 176400 bytes at 44100 Hz
    // last 1 second.
    double frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8.0 * spec.channels;
    if (spec.freq <= 0 || frameBytes <= 0)
        return {0, nullptr, "no samples"};
    return {bytes / frameBytes / spec.freq, nullptr, {}};
}

// From memory rather than by file name: the browser build has no stb library of its own and
// calls the copy inside SDL_mixer, which is built without stdio.
AudioBackend::Decoded oggLength(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Catches a file that could not be opened; an empty one passes here and is left to the Vorbis
    // decoder.
    if (!in && !in.eof())
        return {0, nullptr, "cannot read the file"};
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &error, nullptr);
    if (!v)
        return {0, nullptr, "not an Ogg Vorbis stream (error " + std::to_string(error) + ")"};
    double length = stb_vorbis_stream_length_in_seconds(v);
    stb_vorbis_close(v);
    return {length, nullptr, {}};
}

}  // namespace

// The streamed flag makes no difference, since no samples are held either way.
AudioBackend::Decoded NullAudioBackend::decode(const std::filesystem::path& file, bool) {
    return file.extension() == ".ogg" ? oggLength(file) : wavLength(file);
}

}  // namespace gs
