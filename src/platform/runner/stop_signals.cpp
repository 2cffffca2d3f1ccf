/*
 * Instances nest through a shared count: the outermost constructor saves the previous signal
 * actions and the last destructor restores them. The caught number is process-wide and stays set
 * after the handlers are gone, so endByCaught() still works then.
 */
#include "platform/runner/stop_signals.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <cstddef>
#include <iterator>

#include <signal.h>

namespace runner {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_caught = 0;
struct sigaction g_before[std::size(kSignals)];
int g_installed = 0; // nesting of StopSignals

extern "C" void onStopSignal(int sig) {
    if (g_caught != 0) {
        // Asked again while the game is being saved: end now.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        // A signal is blocked while its own handler runs, so the raise stays pending and ends the
        // process once this returns.
        return;
    }
    g_caught = sig;
}

} // namespace

StopSignals::StopSignals() {
    if (g_installed++ != 0) return;
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // Blocking system calls that a signal interrupts are restarted where possible instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &sa, &g_before[i]);
}

StopSignals::~StopSignals() {
    if (--g_installed != 0) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_before[i], nullptr);
}

int StopSignals::caught() { return g_caught; }

const char* StopSignals::name(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

void StopSignals::endByCaught() {
    const int sig = g_caught;
    if (sig == 0) return;
    std::cout.flush(); // the signal's default action does not flush
    std::cerr.flush();
    std::fflush(nullptr);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace runner
