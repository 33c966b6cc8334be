#include "platform/device/WebUrl.h"

#include <emscripten.h>

#include <string>

namespace gs {

namespace {

// The browser's own URL parser, the one its fetch and window.open use.
EM_JS(int, browserIsWebUrl, (const char* text), {
    try {
        const url = new URL(UTF8ToString(text));
        return (url.protocol == "http:" || url.protocol == "https:") && url.hostname.length > 0;
    } catch (e) {
        return 0;
    }
});

}  // namespace

bool isWebUrl(std::string_view url) {
    // Text with a NUL inside would be cut short on its way to the parser.
    if (url.find('\0') != std::string_view::npos)
        return false;
    return browserIsWebUrl(std::string(url).c_str()) != 0;
}

}  // namespace gs
