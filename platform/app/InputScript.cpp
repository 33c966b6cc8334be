#include "platform/app/InputScript.h"

#include "platform/core/Input.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace gs {

namespace {

bool parseNumber(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc{} && r.ptr == end && std::isfinite(out);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

}  // namespace

std::optional<InputScriptEvent> parseInputEvent(const std::vector<std::string>& w,
                                                std::string& error) {
    using Verb = InputScriptEvent::Verb;
    auto fail = [&](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    if (w.empty())
        return fail("missing verb");
    InputScriptEvent e;
    const std::string& verb = w[0];
    const size_t args = w.size() - 1;
    if (verb == "down" || verb == "drag" || verb == "up") {
        e.verb = verb == "down" ? Verb::Down : verb == "drag" ? Verb::Drag : Verb::Up;
        double x, y;
        if (args != 2 || !parseNumber(w[1], x) || !parseNumber(w[2], y))
            return fail(verb + " needs X Y");
        e.x = static_cast<float>(x);
        e.y = static_cast<float>(y);
    } else if (verb == "back" || verb == "pause" || verb == "resume") {
        if (args != 0)
            return fail(verb + " takes no arguments");
        e.verb = verb == "back" ? Verb::Back : verb == "pause" ? Verb::Pause : Verb::Resume;
    } else if (verb == "click") {
        if (args != 1)
            return fail("click needs one PATH");
        e.verb = Verb::Click;
        e.path = w[1];
    } else if (verb == "focus") {
        if (args != 1 || (w[1] != "0" && w[1] != "1"))
            return fail("focus needs 0 or 1");
        e.verb = Verb::Focus;
        e.focused = w[1] == "1";
    } else if (verb == "screen") {
        double width, height;
        if (args != 2 || !parseNumber(w[1], width) || !parseNumber(w[2], height) || width < 1 ||
            height < 1 || width > 65535 || height > 65535 || width != std::floor(width) ||
            height != std::floor(height))
            return fail("screen needs whole W H");
        e.verb = Verb::Screen;
        e.x = static_cast<float>(width);
        e.y = static_cast<float>(height);
    } else {
        return fail("unknown verb '" + verb + "'");
    }
    return e;
}

std::string formatInputEvent(const InputScriptEvent& e) {
    using Verb = InputScriptEvent::Verb;
    auto number = [](float v) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    };
    auto point = [&](const char* verb) {
        return std::string(verb) + " " + number(e.x) + " " + number(e.y);
    };
    switch (e.verb) {
        case Verb::Down:
            return point("down");
        case Verb::Drag:
            return point("drag");
        case Verb::Up:
            return point("up");
        case Verb::Back:
            return "back";
        case Verb::Click:
            return "click " + e.path;
        case Verb::Pause:
            return "pause";
        case Verb::Resume:
            return "resume";
        case Verb::Focus:
            return e.focused ? "focus 1" : "focus 0";
        case Verb::Screen:
            return point("screen");
    }
    return "back";
}

void applyInputEvent(Engine& engine, const InputScriptEvent& e) {
    using Verb = InputScriptEvent::Verb;
    switch (e.verb) {
        case Verb::Down:
            Input::pushPointer({PointerEvent::Kind::Down, {e.x, e.y}});
            break;
        case Verb::Drag:
            Input::pushPointer({PointerEvent::Kind::Drag, {e.x, e.y}});
            break;
        case Verb::Up:
            Input::pushPointer({PointerEvent::Kind::Up, {e.x, e.y}});
            break;
        case Verb::Back:
            Input::pressBackKey();
            break;
        case Verb::Click:
            Input::pushClick(e.path);
            break;
        case Verb::Pause:
            engine.setPaused(true);
            break;
        case Verb::Resume:
            engine.setPaused(false);
            break;
        case Verb::Focus:
            engine.setFocused(e.focused);
            break;
        case Verb::Screen:
            Screen::setSize(static_cast<int>(e.x), static_cast<int>(e.y));
            break;
    }
}

std::optional<InputScript> InputScript::parse(const std::string& text, InputScriptError& error) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        auto w = words(line);
        if (w.empty())
            continue;
        double time = 0;
        if (!parseNumber(w[0], time) || time < 0) {
            error = {number, "bad time '" + w[0] + "'"};
            return std::nullopt;
        }
        std::string message;
        auto e = parseInputEvent({w.begin() + 1, w.end()}, message);
        if (!e) {
            error = {number, std::move(message)};
            return std::nullopt;
        }
        e->time = time;
        script.events.push_back(std::move(*e));
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, InputScriptError& error) {
    std::ifstream f(path);
    if (!f) {
        error = {0, "cannot read " + path};
        return std::nullopt;
    }
    std::stringstream buf;
    buf << f.rdbuf();
    return parse(buf.str(), error);
}

}  // namespace gs
