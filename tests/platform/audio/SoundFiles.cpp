/*
 * Generates the sound files that the audio tests load, so no recordings are needed. Both writers
 * create the parent folder, take the same sine tone from one helper and encode it as a single
 * channel. The WAV writer puts out a fixed header and then the samples; the Ogg writer feeds the
 * Vorbis encoder in pieces and writes each page as it fills.
 */
#include "tests/platform/audio/SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

namespace gs::test {

namespace {

// The sample count is cut to a whole number: 0.5 s at 22050 Hz gives 11025. The peak of 0.4 leaves
// room below full scale.
std::vector<float> tone(double seconds, int rate) {
    std::vector<float> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / rate));
    return samples;
}

// Writes the value's bytes as they lie in memory. WAV fields are little-endian, so this relies on
// a little-endian machine, and T must have exactly the width of the field.
template <class T>
void put(std::ofstream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

void writeWav(const std::filesystem::path& file, double seconds, int rate) {
    std::filesystem::create_directories(file.parent_path());
    auto samples = tone(seconds, rate);
    // Two bytes a sample: 11025 samples make 22050 bytes.
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of header remain, then the
    // data.
    put<std::uint32_t>(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The length of the format block: the six fields from the PCM mark to the bits per sample.
    put<std::uint32_t>(out, 16);
    put<std::uint16_t>(out, 1);  // PCM
    put<std::uint16_t>(out, 1);  // mono
    put<std::uint32_t>(out, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per sample frame, then bits per sample; all three must agree
    // with 16-bit mono.
    put<std::uint32_t>(out, static_cast<std::uint32_t>(rate * 2));
    put<std::uint16_t>(out, 2);
    put<std::uint16_t>(out, 16);
    out.write("data", 4);
    put<std::uint32_t>(out, dataBytes);
    for (float s : samples)
        put<std::int16_t>(out, static_cast<std::int16_t>(s * 32767));
}

void writeOgg(const std::filesystem::path& file, double seconds, int rate) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    auto writePage = [&](const ogg_page& page) {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };

    // Each encoder state is built on the one before it, so the order of these calls matters.
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the three headers out even though they do not fill a page, so that the sound
    // starts on a page of its own, as Ogg Vorbis requires.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);

    auto samples = tone(seconds, rate);
    // Takes every block the encoder has ready through analysis and into packets, and writes the
    // pages that are full. Samples too few for a block stay in the encoder until the next call.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    writePage(page);
            }
        }
    };
    constexpr size_t piece = 1024;
    for (size_t at = 0; at < samples.size(); at += piece) {
        size_t n = std::min(piece, samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        std::copy(samples.begin() + static_cast<long>(at),
                  samples.begin() + static_cast<long>(at + n), buffer[0]);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Zero samples mark the end of the stream; the drain after it then brings out the last blocks.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        writePage(page);

    // Cleared in the reverse order of setup: the encoder state refers to the info, which must go
    // last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

}  // namespace gs::test
