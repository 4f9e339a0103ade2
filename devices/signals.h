// The signals that end the program at once: SIGINT (Ctrl-C), SIGTERM, SIGHUP and SIGQUIT. Their
// handler only notes the signal; every device call looks at the note and raises SignalEnd, which
// the entry point catches to restore the terminal, finish the print job and exit with status
// 128 + signal. No handler asks for restarted system calls, so a wait on the keyboard wakes up.
#pragma once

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

}  // namespace vm
