/*
 * Turns the words of an input script into events, writes events back as words, and carries them
 * out on the running engine. A script file goes through load, which reads it whole, then parse,
 * which strips comments, splits a line into words, takes off the time and leaves the rest to
 * parseInputEvent. That function knows nothing of times or line numbers, so a replay can use it
 * too. A new verb has to be added to parseInputEvent, formatInputEvent and applyInputEvent alike.
 * Reading stops at the first bad line, and no partial script is returned.
 */
#include "platform/app/InputScript.h"

#include "platform/core/Input.h"
#include "platform/core/Portable.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>

namespace gs {

namespace {

// Infinity and NaN are refused here, so the range checks of the callers compare real numbers only;
// a NaN would slip through a test such as time < 0.
bool parseNumber(const std::string& s, double& out) {
    return parseFloat(s.data(), s.data() + s.size(), out) && std::isfinite(out);
}

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when there is none.
size_t utf8Length(std::string_view s) {
    // s must not be empty, since the lead byte is read before any length check. The unsigned cast
    // matters where char is signed: 0xc3 would otherwise compare as a negative number.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    size_t n = 0;
    if (lead < 0x80)
        n = 1;
    else if (lead >= 0xc2 && lead < 0xe0)
        n = 2;
    else if (lead >= 0xe0 && lead < 0xf0)
        n = 3;
    else if (lead >= 0xf0 && lead < 0xf5)
        n = 4;
    // 0x80 to 0xc1 and 0xf5 upwards start no sequence. The length test has to come before the loop
    // below, which would otherwise read past the end of a word that stops in mid-sequence.
    if (n == 0 || n > s.size())
        return 0;
    for (size_t i = 1; i < n; ++i)
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xe0 && byte(1) < 0xa0) || (lead == 0xed && byte(1) >= 0xa0) ||
        (lead == 0xf0 && byte(1) < 0x90) || (lead == 0xf4 && byte(1) >= 0x90))
        return 0;
    return n;
}

// A word of the script as an error message shows it: a script may be any file, and its bytes
// must not reach the terminal or the log raw. Control bytes and broken UTF-8 show as \xNN, and
// a long word is cut short.
std::string shown(std::string_view word) {
    // The limit is checked before a character is added, so the text can run a little over: 39
    // bytes followed by a control byte give 43, and the dots come on top.
    constexpr size_t limit = 40;
    std::string out;
    size_t i = 0;
    for (; i < word.size() && out.size() < limit;) {
        const size_t n = utf8Length(word.substr(i));
        const auto c = static_cast<unsigned char>(word[i]);
        // A bad byte is escaped alone and the scan goes on at the next one, so a broken sequence
        // does not swallow the good text after it: the bytes c3 41 show as \xc3A.
        if (n == 0 || c < 0x20 || c == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        } else {
            out.append(word.substr(i, n));
            i += n;
        }
    }
    if (i < word.size())
        out += "...";
    return out;
}

// Any run of white space separates words, so tabs, double spaces and the carriage return of a
// Windows line end leave no trace in them.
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
    const std::string verbShown = shown(verb);
    const size_t args = w.size() - 1;
    if (verb == "down" || verb == "drag" || verb == "up") {
        e.verb = verb == "down" ? Verb::Down : verb == "drag" ? Verb::Drag : Verb::Up;
        double x, y;
        if (args != 2 || !parseNumber(w[1], x) || !parseNumber(w[2], y))
            return fail(verbShown + " needs X Y");
        // A double past the float range would not convert to a screen point.
        constexpr double largest = std::numeric_limits<float>::max();
        if (std::fabs(x) > largest || std::fabs(y) > largest)
            return fail(verbShown + " X Y are too large for a screen point");
        e.x = static_cast<float>(x);
        e.y = static_cast<float>(y);
    } else if (verb == "back" || verb == "pause" || verb == "resume") {
        if (args != 0)
            return fail(verbShown + " takes no arguments");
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
        // The order of the tests below ensures that both numbers are read only after they have
        // parsed. Whole numbers up to 65535 fit a float exactly, so the trip through x and y and
        // back to int in applyInputEvent loses nothing.
        double width, height;
        if (args != 2 || !parseNumber(w[1], width) || !parseNumber(w[2], height) || width < 1 ||
            height < 1 || width > 65535 || height > 65535 || width != std::floor(width) ||
            height != std::floor(height))
            return fail("screen needs whole W H");
        e.verb = Verb::Screen;
        e.x = static_cast<float>(width);
        e.y = static_cast<float>(height);
    } else if (verb == "absent") {
        if (args != 1 || !parseNumber(w[1], e.seconds) || e.seconds < 0)
            return fail("absent needs SECONDS");
        e.verb = Verb::Absent;
    } else {
        return fail("unknown verb '" + verbShown + "'");
    }
    return e;
}

std::string formatInputEvent(const InputScriptEvent& e) {
    using Verb = InputScriptEvent::Verb;
    auto number = [](float v) { return shortestText(v); };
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
        case Verb::Absent:
            return "absent " + shortestText(e.seconds);
    }
    // Reached only by a value outside the enum; each named verb has returned above.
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
        case Verb::Absent:
            engine.clock().passRealTime(e.seconds);
            break;
    }
}

std::optional<InputScript> InputScript::parse(const std::string& text, InputScriptError& error) {
    InputScript script;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    constexpr std::string_view bom = "\xef\xbb\xbf";
    std::istringstream in(text.starts_with(bom) ? text.substr(bom.size()) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so an error names the line an
        // editor shows, from 1 up.
        ++number;
        // Cut before the line is split, so a # ends the line even inside a word: click Menu#2
        // reads as click Menu.
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        auto w = words(line);
        if (w.empty())
            continue;
        double time = 0;
        if (!parseNumber(w[0], time) || time < 0) {
            error = {number, "bad time '" + shown(w[0]) + "'"};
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
    // Lines may stand in any order in the file. Events of equal time keep the order of their
    // lines, so a down and an up both at 2 stay a down and then an up.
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
