#pragma once

#include <filesystem>

namespace gs::test {

// Writes a mono sine tone of `seconds` as 16-bit PCM WAV.
void writeWav(const std::filesystem::path& file, double seconds, int rate = 22050);
// Writes a mono sine tone of `seconds` as Ogg Vorbis.
void writeOgg(const std::filesystem::path& file, double seconds, int rate = 22050);

}  // namespace gs::test
