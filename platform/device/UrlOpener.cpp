/*
 * Checks a URL, hands it to the browser or to xdg-open when launching, then records it. On the
 * desktop each launch leaves a child process whose id is kept until reap() collects it.
 */
#include "platform/device/UrlOpener.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/device/WebUrl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace gs {

UrlOpener::UrlOpener(Mode m) : mode(m) {}

UrlOpener::~UrlOpener() {
    reap();
}

UrlOpener::Mode UrlOpener::defaultMode() {
#ifdef __EMSCRIPTEN__
    // The page opens a link in a new tab of the browser it runs in.
    return Mode::Launch;
#else
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no session.
    return (x && x[0]) || (wayland && wayland[0]) ? Mode::Launch : Mode::RecordOnly;
#endif
}

bool UrlOpener::open(std::string_view url) {
    if (!isWebUrl(url)) {
        log::error("Refused to open a URL that is not http or https");
        return false;
    }
    std::string text(url);
#ifdef __EMSCRIPTEN__
    if (mode == Mode::Launch)
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, text.c_str());
#else
    if (mode == Mode::Launch) {
        std::string program = "xdg-open";
        // The argument array needs writable, NUL-terminated text, hence the local strings; the
        // null pointer ends the list.
        char* argv[] = {program.data(), text.data(), nullptr};
        pid_t pid = 0;
        if (int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
            err != 0) {
            log::error("Could not start xdg-open to open a URL: {}", std::strerror(err));
            return false;
        }
        launched.push_back(pid);
    }
#endif
    // Reached in both modes, but not after a refusal or failed start, so those leave no record.
    accepted.push_back(text);
    trace::record("url", {{"url", text}});
    return true;
}

void UrlOpener::reap() {
#ifndef __EMSCRIPTEN__
    std::erase_if(launched, [](pid_t pid) {
        int status = 0;
        // WNOHANG keeps the frame from waiting: 0 means still running, so the id stays; the
        // child's id or -1 (nothing to wait for) drops it.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
#endif
}

}  // namespace gs
