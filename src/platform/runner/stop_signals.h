#pragma once

// SIGTERM, SIGINT and SIGHUP while a game plays. The handler only notes the
// signal (nothing else is safe in it); the frame loop sees caught(), saves
// and ends the game, and the program may then end by that same signal with
// endByCaught(). A second signal while the first is handled ends the process
// at once.
namespace runner {

class StopSignals {
public:
    StopSignals();  // installs the handlers, keeping the ones in place
    ~StopSignals(); // puts those back
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal caught, or 0.
    static int caught();
    // "SIGTERM", "SIGINT", "SIGHUP".
    static const char* name(int signal);
    // When a signal was caught: ends the process by it (its default action).
    static void endByCaught();
};

} // namespace runner
