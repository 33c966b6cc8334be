/*
 * Lays a replay out as text: a line with the magic and format, a line of JSON for the recorded
 * start, then a line per frame, with digest lines marked by a leading "c".
 */
#include "platform/app/ReplayWriter.h"

#include <charconv>

namespace gs {

ReplayWriter::ReplayWriter(const std::filesystem::path& file, const ReplayStart& s)
    : out(file, std::ios::trunc) {
    // A failed open leaves the stream failed, so ok() is false and later writes do nothing.
    if (!out)
        return;
    nlohmann::json start = {
        {"game", s.gameVersion},
        {"seed", s.seed},
        {"scene", s.scene},
        {"screen", {s.screenWidth, s.screenHeight}},
        {"dpi", s.dpi},
        {"language", s.language},
        {"deviceModel", s.deviceModel},
        {"appVersion", s.appVersion},
        {"prefs", s.prefs},
        {"ads", s.ads},
        {"remote", s.remoteConfig ? nlohmann::json(*s.remoteConfig) : nlohmann::json()}};
    // Without a safe area the key is left out, whereas a missing remote configuration is written
    // as null.
    if (s.safeArea)
        start["safeArea"] = {s.safeArea->left, s.safeArea->top, s.safeArea->right,
                             s.safeArea->bottom};
    // Invalid UTF-8 is replaced because dump would otherwise throw.
    out << Replay::magic << ' ' << Replay::format << '\n'
        << start.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void ReplayWriter::frame(int64_t micros, const std::vector<InputScriptEvent>& events) {
    out << micros;
    for (size_t i = 0; i < events.size(); ++i)
        out << (i == 0 ? " " : " ; ") << formatInputEvent(events[i]);
    out << '\n';
}

void ReplayWriter::digest(int64_t frame, uint64_t value) {
    // 64 bits need at most 16 hex digits; to_chars adds no terminator, so r.ptr gives the length
    // (255 becomes "ff").
    char hex[17];
    auto r = std::to_chars(hex, hex + sizeof hex, value, 16);
    out << "c " << frame << ' ' << std::string_view(hex, r.ptr - hex) << '\n';
}

void ReplayWriter::close() {
    out.flush();
    out.close();
}

}  // namespace gs
