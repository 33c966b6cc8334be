/*
 * Reads a recorded game back from its text file and computes the digest that tells whether a
 * playback still matches it. load takes the head line, the JSON start line and the frame lines in
 * that order, and gives up at the first fault. Event words go to parseInputEvent, so a replay and
 * an input script share one grammar. digest hashes the clock and both scenes through a single
 * running Fnv; what is hashed, and in which order, is in effect part of the file format, since a
 * change makes the digests of older recordings mismatch.
 */
#include "platform/app/Replay.h"

#include "platform/core/GameObject.h"
#include "platform/core/JsonDepth.h"
#include "platform/core/Portable.h"
#include "platform/core/World.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace gs {

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // The extra byte marks the end of the text, so that ab followed by c hashes unlike a followed
    // by bc.
    void text(const std::string& s) {
        bytes(s.data(), s.size());
        bytes("", 1);
    }
    // Hashes the value as it lies in memory, so its width and byte order count, and T must have no
    // padding, whose bytes are unspecified.
    template <class T>
    void value(T v) {
        bytes(&v, sizeof v);
    }
};

// Inactive objects are walked as well. The floats go in bit for bit, so the smallest drift in a
// pose shows. The child count goes before the children, so that A with children B and C differs
// from A holding B holding C.
void digestTree(Fnv& f, const GameObject& o) {
    f.text(o.name());
    f.value(o.activeSelf());
    const Vec3 p = o.transform().position();
    const Quat q = o.transform().rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
        f.value(bitCast<uint32_t>(v));
    f.value(o.childCount());
    for (size_t i = 0; i < o.childCount(); ++i)
        digestTree(f, o.child(i));
}

void digestScene(Fnv& f, const Scene& s) {
    f.text(s.name());
    f.value(s.rootCount());
    for (size_t i = 0; i < s.rootCount(); ++i)
        digestTree(f, s.root(i));
}

std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Unlike stoi, from_chars takes no leading space or plus sign, and the end check refuses
// leftovers: 12x fails instead of giving 12.
template <class T>
bool parseWhole(const std::string& s, T& out, int base = 10) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

}  // namespace

uint64_t Replay::digest(World& w, int64_t frame, double gameTime) {
    Fnv f;
    f.value(frame);
    f.value(bitCast<uint64_t>(gameTime));
    digestScene(f, w.keptScene());
    digestScene(f, w.activeScene());
    return f.h;
}

int64_t Replay::toMicros(double seconds) {
    // A sixtieth of a second becomes 16667, played back as 0.016667 s; a negative length becomes
    // 0.
    return std::max<int64_t>(0, std::llround(seconds * 1e6));
}

std::string Replay::gameVersion() {
    return GUNSIGHT_VERSION;
}

std::optional<Replay> Replay::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    int number = 0;
    auto fail = [&](const std::string& message) {
        error = file.string() + ":" + std::to_string(number) + ": " + message;
        return std::nullopt;
    };
    std::string line;
    ++number;
    if (!std::getline(in, line))
        return fail("empty file, not a replay");
    const auto head = splitWords(line);
    int fileFormat = 0;
    if (head.size() != 2 || head[0] != Replay::magic || !parseWhole(head[1], fileFormat))
        return fail("not a gunsight replay");
    if (fileFormat != format)
        return fail("a replay of format " + head[1] + "; this version of the game plays format " +
                    std::to_string(format) + " only");
    Replay r;
    ++number;
    if (!std::getline(in, line))
        return fail("the start line is missing");
    if (jsonTooDeep(line))
        return fail("the start line is " + jsonTooDeepReason());
    // at throws for a missing key and get for a wrong type, and both land in the catch below. ads,
    // safeArea and remote may be missing and then keep their defaults.
    try {
        const auto j = nlohmann::json::parse(line);
        // A negative or fractional seed would be bent into some other game's seed.
        if (j.contains("seed") && !j.at("seed").is_number_unsigned())
            return fail("the seed is not a whole number from 0 to 18446744073709551615");
        const auto& screen = j.at("screen");
        r.start.gameVersion = j.at("game").get<std::string>();
        r.start.seed = j.at("seed").get<uint64_t>();
        r.start.scene = j.at("scene").get<std::string>();
        r.start.screenWidth = screen.at(0).get<int>();
        r.start.screenHeight = screen.at(1).get<int>();
        r.start.dpi = j.at("dpi").get<float>();
        r.start.language = j.at("language").get<std::string>();
        r.start.deviceModel = j.at("deviceModel").get<std::string>();
        r.start.appVersion = j.at("appVersion").get<std::string>();
        r.start.prefs = j.at("prefs");
        if (j.contains("ads"))
            r.start.ads = j.at("ads").get<std::string>();
        if (!r.start.prefs.is_object())
            return fail("prefs is not an object");
        if (j.contains("safeArea")) {
            const auto& insets = j.at("safeArea");
            r.start.safeArea = SafeAreaInsets{insets.at(0).get<float>(), insets.at(1).get<float>(),
                                              insets.at(2).get<float>(), insets.at(3).get<float>()};
        }
        if (j.contains("remote") && !j.at("remote").is_null())
            r.start.remoteConfig = j.at("remote").get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("bad start line: ") + e.what());
    }
    if (r.start.screenWidth < 1 || r.start.screenHeight < 1 || !(r.start.dpi > 0))
        return fail("bad screen or density");
    while (std::getline(in, line)) {
        ++number;
        if (line.empty())
            continue;
        if (line.starts_with("c ")) {
            const auto w = splitWords(line);
            int64_t frame = 0;
            uint64_t value = 0;
            if (w.size() != 3 || !parseWhole(w[1], frame) || !parseWhole(w[2], value, 16))
                return fail("bad digest line");
            // FRAME counts from 1 and must equal the number of frames read so far: c 60 is valid
            // only after the sixtieth frame and before the next. The empty test is needed for c 0
            // ahead of the first frame, where the counts agree but back() has no element to
            // return.
            if (frame != static_cast<int64_t>(r.frames.size()) || r.frames.empty())
                return fail("a digest out of place");
            r.frames.back().digest = value;
            continue;
        }
        ReplayFrame f;
        size_t begin = 0;
        bool first = true;
        // In "16667 down 10 20 ; up 10 20" the first piece ends at 16 and gives the length and the
        // down; the next runs from 19 to the end at 27, and begin becomes 30, which ends the loop.
        // A piece without words adds no event, so a frame may be a length alone.
        while (begin <= line.size()) {
            size_t end = line.find(" ; ", begin);
            if (end == std::string::npos)
                end = line.size();
            auto w = splitWords(line.substr(begin, end - begin));
            if (first) {
                if (w.empty() || !parseWhole(w[0], f.micros) || f.micros < 0)
                    return fail("bad frame length");
                w.erase(w.begin());
                first = false;
            }
            if (!w.empty()) {
                std::string why;
                auto e = parseInputEvent(w, why);
                if (!e)
                    return fail(why);
                f.events.push_back(std::move(*e));
            }
            begin = end + 3;
        }
        r.frames.push_back(std::move(f));
    }
    return r;
}

}  // namespace gs
