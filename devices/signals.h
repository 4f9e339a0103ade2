// The signals that end the program at once: SIGINT (Ctrl-C), SIGTERM, SIGHUP and SIGQUIT. Their
// handler only notes the signal; every device call looks at the note and raises SignalEnd, which
// the entry point catches to restore the terminal, finish the print job and exit with status
// 128 + signal. No handler asks for restarted system calls, so a wait on the keyboard wakes up.
#pragma once

#include <signal.h>

namespace vm {

// Thrown out of a device call once an ending signal has arrived.
struct SignalEnd {
    int signal;
};

// Installs the handlers. Call it before the terminal library starts, so that the library keeps
// its hands off these signals. They are caught even when the parent process ignored them: a
// program that lives on its terminal has nothing left to do once the terminal hangs up.
void installEndSignals();

// The ending signal that has arrived, or 0.
int pendingEndSignal();

// Throws SignalEnd when an ending signal has arrived.
void checkEndSignal();

// While it lives, the signals that must end a wait are held back: the ending signals, the resize
// and the stop (Ctrl-Z). A wait looks at what has arrived, then sleeps with open() as its signal
// mask (ppoll), so that a signal arriving between the look and the sleep ends the sleep at once
// instead of being noticed only when the sleep is over.
class SignalsHeld {
public:
    SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld();
    // The signal mask from before, which lets them all through.
    const sigset_t& open() const { return open_; }

private:
    sigset_t open_;
};

}  // namespace vm
