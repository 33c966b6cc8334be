#pragma once

// A sound loaded by resource path ("Audio/playerShoot"). The samples are held in whatever form
// the audio backend plays them; the clip itself only knows its path and length.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace gs {

// A backend's decoded form of a clip.
class ClipSamples {
public:
    virtual ~ClipSamples() = default;
    // The memory the samples take, for memory reports and their tests.
    virtual size_t bytes() const = 0;
};

class AudioClip {
public:
    static constexpr std::string_view assetKind = "AudioClip";

    AudioClip(std::string path, double length, std::unique_ptr<ClipSamples> samples)
        : resourcePath(std::move(path)), seconds(length), decoded(std::move(samples)) {}

    const std::string& path() const { return resourcePath; }
    double length() const { return seconds; }
    ClipSamples* samples() const { return decoded.get(); }

private:
    std::string resourcePath;
    double seconds;
    std::unique_ptr<ClipSamples> decoded;
};

}  // namespace gs
