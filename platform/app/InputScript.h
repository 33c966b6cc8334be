#pragma once

// The input script of `gunsight sim --input FILE`: one event a line, `TIME VERB ARGS`, TIME in
// seconds of the real clock since the start, which runs on while the game is in the background
// (between `pause` and `resume`); `#` starts a comment.
//   down X Y | drag X Y | up X Y | back | click PATH | pause | resume | focus 0|1 | screen W H
//   | absent SECONDS
// A replay stores the same events in the same words, without the time; `absent` is how it keeps
// the real time a window spent minimised, which the real clock counts.

#include <optional>
#include <string>
#include <vector>

namespace gs {

struct InputScriptEvent {
    enum class Verb { Down, Drag, Up, Back, Click, Pause, Resume, Focus, Screen, Absent };
    double time = 0;
    Verb verb = Verb::Back;
    float x = 0, y = 0;  // the pointer; for Screen, the new width and height
    std::string path;
    bool focused = true;
    double seconds = 0;  // for Absent: real time that passed with the game in the background
};

struct InputScriptError {
    int line = 0;
    std::string message;
};

class Engine;

// One event in the script's words without its time ("down 10 20"), and back; the number
// words are the shortest that read back as the same float.
std::string formatInputEvent(const InputScriptEvent& event);
// Null with the reason in `error` when the words are not an event.
std::optional<InputScriptEvent> parseInputEvent(const std::vector<std::string>& words,
                                                std::string& error);
// Hands one event to the running engine as the platform would: pointer, back key and clicks
// into the input, pause and focus to the engine, a new size to the screen. Every source of
// events (script, window, replay) goes through here, so they all mean the same.
void applyInputEvent(Engine& engine, const InputScriptEvent& event);

struct InputScript {
    std::vector<InputScriptEvent> events;  // in time order (stable for equal times)

    static std::optional<InputScript> parse(const std::string& text, InputScriptError& error);
    static std::optional<InputScript> load(const std::string& path, InputScriptError& error);
};

}  // namespace gs
