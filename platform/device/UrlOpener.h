#pragma once

// Opens web pages for the game (store pages, links). Only http and https URLs are opened, and
// never through a shell: the desktop's opener gets the URL as one argument. Headless runs only
// record what would have been opened. Every URL opened reaches the trace as `url`.

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

class UrlOpener {
public:
    enum class Mode { Launch, RecordOnly };

    explicit UrlOpener(Mode mode);
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Launch when a desktop session is there to show the page, else record only.
    static Mode defaultMode();

    // False when the URL is refused or the opener could not be started.
    bool open(std::string_view url);
    // Every URL accepted so far, in order.
    const std::vector<std::string>& opened() const { return accepted; }
    // Collects finished opener processes; the frame loop calls it.
    void reap();

private:
    Mode mode;
    std::vector<std::string> accepted;
    std::vector<pid_t> launched;
};

}  // namespace gs
