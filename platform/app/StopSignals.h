#pragma once

// SIGTERM, SIGINT and SIGHUP ask a run to stop instead of cutting it off: the frame under way
// finishes, the trace's end line gives the signal as the reason, what the run records (trace,
// replay, settings) is written out, and the process exits 128 + the signal, so an interrupted
// run never looks like one that did what was asked. A second signal of the same kind ends the
// process at once, for a run that does not get to its end.

#include <string>

namespace gs {

class StopSignals {
public:
    // Takes the three signals over for as long as it lives (from SDL too, which would turn
    // two of them into a quit the host cannot tell from a closed window).
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked to stop, 0 while none has.
    static int received();
    // "SIGTERM", "SIGINT", "SIGHUP".
    static std::string name(int signal);
    // 128 + the signal, the exit code of a run it stopped.
    static int exitCode(int signal) { return 128 + signal; }
};

}  // namespace gs
