// The input script parser on any bytes: a script either parses into events in time order with
// the values each verb needs, or is refused with a line number inside the text.

#include "fuzz/FuzzSupport.h"
#include "platform/app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gs;
    const std::string text(fuzz::textOf(data, size));
    InputScriptError error;
    auto script = InputScript::parse(text, error);
    if (!script) {
        const long lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (error.line < 1 || error.line > lines || error.message.empty())
            std::abort();
        return 0;
    }
    double last = 0;
    for (const InputScriptEvent& e : script->events) {
        if (!std::isfinite(e.time) || e.time < last || !std::isfinite(e.x) || !std::isfinite(e.y))
            std::abort();
        last = e.time;
    }
    return 0;
}
