// The signals that end the program at once: SIGINT (Ctrl-C), SIGTERM, SIGHUP and SIGQUIT. Their
// handler only notes the signal; every device call looks at the note and raises SignalEnd, which
// the entry point catches to restore the terminal, finish the print job and exit with status
// 128 + signal. No handler asks for restarted system calls, so a wait on the keyboard wakes up.
//
// Three cases cannot take that path, and end in the handler itself with the terminal put back by
// async-signal-safe calls alone: a second ending signal, which comes when the first one's end is
// stuck (a print spooler that never answers the job's last request); an ending signal while the
// terminal is being given back, which a terminal that takes no output can hold up; and every
// other signal whose default action ends the program (the crashes SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGSYS, SIGTRAP, and SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
// SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals), after which the program
// dies of that signal as it would have, its exit status and core dump true.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "device_interface/exit_status.h"

namespace vm {

// Thrown out of a device call once an ending signal has arrived.
struct SignalEnd {
    int signal;
};

// Installs the handlers of the ending signals, the resize and the other deadly signals. Call it
// before the terminal library starts, so that the library keeps its hands off these signals. The
// ending signals are caught even when the parent process ignored or blocked them: a program that
// lives on its terminal has nothing left to do once the terminal hangs up.
void installEndSignals();

// The ending signal that has arrived, or 0.
int pendingEndSignal();

// A terminal that has hung up, or gives errors, without its hangup signal (a pseudo-terminal
// that is not the controlling one, or SIGHUP blocked by the program's parent): the program ends
// as if SIGHUP had come, unless another ending signal came first.
void endAsByHangup();

// Whether the terminal has been resized (SIGWINCH, whose handler is installed with the others and
// keeps the terminal library's own out) since the last call.
bool resizedSinceLastLook();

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

// While it lives, SIGPIPE is held back: one that the program's own writes raise (to a connection
// that the spooler has closed, which its library reports as an error) is dropped at the end, and
// one sent from outside comes through then, as it would have. The signal's handler is put back at
// the end, should a library have set the signal to be ignored meanwhile (the print library does,
// the first time it connects): printing never changes what a signal does.
class BrokenPipesOfOwnWrites {
public:
    BrokenPipesOfOwnWrites();
    BrokenPipesOfOwnWrites(const BrokenPipesOfOwnWrites&) = delete;
    BrokenPipesOfOwnWrites& operator=(const BrokenPipesOfOwnWrites&) = delete;
    ~BrokenPipesOfOwnWrites();

private:
    sigset_t was_;
};

// A flag that every ending signal sets, for a wait of a library that can be told to give up
// through an int (the spooler's connect) or that looks at it in its own callback. The waiter
// clears it before it waits, so that only a signal that comes during the wait ends it.
int* waitInterrupted();

// Where a waiter keeps the descriptor of a connection it waits on, or -1: an ending signal shuts
// it down (shutdown(2), which a handler may call), so that a library's wait on it that restarts
// after the signal (the spooler's answer in libcups) ends at once all the same. The waiter puts
// -1 back before it closes the descriptor.
int* descriptorToCut();

// Bounds the giving back of the terminal at the end, which a terminal that takes no output could
// hold up for ever: until endIsDone(), an ending signal ends the program at once, and so does a
// terminal that takes no output for stalledMs, or an end that lasts mostMs, with status 128 + the
// signal that came, or 1 when none came (the end is then left unfinished), the terminal's mode
// put back by the handler.
void boundTheEnd(int stalledMs, int mostMs);
void endIsDone();

// While the end of the run waits for the spooler, once the terminal is given back: an ending
// signal, the first as any later one, ends the program at once with status 128 + the signal,
// after writing `line` on standard error (what the end could not do: at most 256 bytes are kept).
void endAtOnceWhileWaiting(std::string_view line);
void endNoLongerAtOnce();

// What the handlers put back when they end the program with the terminal still taken over: the
// terminal's mode as it was found, and the bytes that undo what the program turned on (colours,
// hidden cursor, keypad mode, the alternate screen). Copied; bytes beyond 512 are left out.
void armTerminalRescue(const termios& found, std::string_view undo);
// From now on the handlers leave the terminal alone: it has been given back.
void disarmTerminalRescue();

}  // namespace vm
