#include "platform/app/InputScript.h"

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

std::optional<InputScript> InputScript::parse(const std::string& text, InputScriptError& error) {
    using Verb = InputScriptEvent::Verb;
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](std::string message) {
        error = {number, std::move(message)};
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        auto w = words(line);
        if (w.empty())
            continue;
        InputScriptEvent e;
        if (!parseNumber(w[0], e.time) || e.time < 0)
            return fail("bad time '" + w[0] + "'");
        if (w.size() < 2)
            return fail("missing verb");
        const std::string& verb = w[1];
        size_t args = w.size() - 2;
        if (verb == "down" || verb == "drag" || verb == "up") {
            e.verb = verb == "down" ? Verb::Down : verb == "drag" ? Verb::Drag : Verb::Up;
            double x, y;
            if (args != 2 || !parseNumber(w[2], x) || !parseNumber(w[3], y))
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
            e.path = w[2];
        } else if (verb == "focus") {
            if (args != 1 || (w[2] != "0" && w[2] != "1"))
                return fail("focus needs 0 or 1");
            e.verb = Verb::Focus;
            e.focused = w[2] == "1";
        } else {
            return fail("unknown verb '" + verb + "'");
        }
        script.events.push_back(std::move(e));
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
