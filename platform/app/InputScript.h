#pragma once

// The input script of `gunsight sim --input FILE`: one event a line, `TIME VERB ARGS`, TIME in
// seconds of the real clock since the start, which runs on while the game is in the background
// (between `pause` and `resume`); `#` starts a comment.
//   down X Y | drag X Y | up X Y | back | click PATH | pause | resume | focus 0|1

#include <optional>
#include <string>
#include <vector>

namespace gs {

struct InputScriptEvent {
    enum class Verb { Down, Drag, Up, Back, Click, Pause, Resume, Focus };
    double time = 0;
    Verb verb = Verb::Back;
    float x = 0, y = 0;
    std::string path;
    bool focused = true;
};

struct InputScriptError {
    int line = 0;
    std::string message;
};

struct InputScript {
    std::vector<InputScriptEvent> events;  // in time order (stable for equal times)

    static std::optional<InputScript> parse(const std::string& text, InputScriptError& error);
    static std::optional<InputScript> load(const std::string& path, InputScriptError& error);
};

}  // namespace gs
