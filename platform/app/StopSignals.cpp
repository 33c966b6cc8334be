/*
 * Turns a stop signal into a flag that received() polls, and restores the earlier handlers on
 * destruction. Flag and saved actions are process-wide, so a second live instance would save this
 * handler as the previous one.
 */
#include "platform/app/StopSignals.h"

#include <signal.h>

#include <array>
#include <csignal>

namespace gs {

namespace {

constexpr std::array<int, 3> stopping = {SIGTERM, SIGINT, SIGHUP};

// The handler may interrupt any code, so it only stores into this type.
volatile std::sig_atomic_t stopSignal = 0;
std::array<struct sigaction, 3> previous{};

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so a signal arriving during installation is kept.
    stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // The first one asks; the handler is gone after it, so a second one ends the process.
    action.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < stopping.size(); ++i)
        sigaction(stopping[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < stopping.size(); ++i)
        sigaction(stopping[i], &previous[i], nullptr);
}

int StopSignals::received() {
    return stopSignal;
}

std::string StopSignals::name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace gs
