#pragma once

// Writes a replay (see Replay.h) while the game plays; each frame goes to the file as it ends,
// so a game that stops early still leaves what was played.

#include "platform/app/Replay.h"

#include <filesystem>
#include <fstream>

namespace gs {

class ReplayWriter {
public:
    ReplayWriter(const std::filesystem::path& file, const ReplayStart& start);
    bool ok() const { return out.good(); }
    void frame(int64_t micros, const std::vector<InputScriptEvent>& events);
    void digest(int64_t frame, uint64_t value);
    void close();

private:
    std::ofstream out;
};

}  // namespace gs
