// The ending signals noted for the key polls, the crash signals' rescue of the terminal, and the
// signals held while the terminal is changed.
#include "devices/signals/signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace vm {

namespace {

volatile std::sig_atomic_t endSignal = 0;
volatile std::sig_atomic_t resized = 0;  // set by a resize of the terminal, until looked at
// Written by the handlers and read by other code only through the pointer given out; a
// sig_atomic_t is an int here, which is what the libraries that wait on it take.
std::sig_atomic_t interruptFlag = 0;
static_assert(sizeof(std::sig_atomic_t) == sizeof(int));
// The connection that an ending signal shuts down, -1 for none; written only outside handlers.
std::sig_atomic_t cutDescriptor = -1;

// The terminal as the handlers put it back; filled before rescueArmed is set, and never changed
// while it is set.
termios rescueMode{};
char rescueBytes[512];
std::size_t rescueLength = 0;
volatile std::sig_atomic_t rescueArmed = 0;
// Set while the end waits for the spooler: an ending signal then writes the line and ends.
volatile std::sig_atomic_t endingAtOnce = 0;
char atOnceLine[256];
std::size_t atOnceLength = 0;
// Set while the terminal is given back at the end, which a timer (SIGALRM) looks at every tick.
volatile std::sig_atomic_t endBounded = 0;
volatile std::sig_atomic_t ticksLeft = 0;         // before the end is given up in any case
volatile std::sig_atomic_t stalledTicksLeft = 0;  // before it is given up while the terminal
                                                  // takes no output
volatile std::sig_atomic_t stalledTicks = 0;      // what that count starts from

// Puts the terminal back with async-signal-safe calls only: its mode first, then the bytes that
// undo the program's settings, unless the terminal takes no output now (a handler must not wait).
void rescueTerminal() {
    if (rescueArmed == 0) return;
    rescueArmed = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &rescueMode);
    std::size_t sent = 0;
    while (sent < rescueLength) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        if (poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0) break;
        const ssize_t n = write(STDOUT_FILENO, rescueBytes + sent, rescueLength - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
}

extern "C" void noteEndSignal(int signal) {
    interruptFlag = 1;
    if (endingAtOnce != 0) {
        if (atOnceLength > 0 && write(STDERR_FILENO, atOnceLine, atOnceLength) < 0) {
            // Nothing more can be told.
        }
        _exit(kStatusSignalBase + signal);
    }
    if (const int cut = cutDescriptor; cut >= 0) shutdown(cut, SHUT_RDWR);
    if (endSignal == 0) {
        endSignal = signal;
        // While the terminal is being given back, a write to it may be what holds the end up.
        if (endBounded == 0) return;
    }
    // The end that the first signal asked for is stuck in a wait: this one ends the program.
    rescueTerminal();
    _exit(kStatusSignalBase + signal);
}

extern "C" void noteResize(int) { resized = 1; }

extern "C" void rescueOnDeadlySignal(int signal) {
    if (signal == SIGALRM && endBounded != 0) {
        // A terminal that takes output, however slowly, is given its time; one that takes none
        // for the stalled ticks, or that takes longer than the whole bound, is not.
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        const bool takes = poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
        stalledTicksLeft = takes ? stalledTicks : stalledTicksLeft - 1;
        ticksLeft = ticksLeft - 1;
        if (stalledTicksLeft > 0 && ticksLeft > 0) return;
        // The end is left unfinished: a failure unless a signal asked for it.
        rescueTerminal();
        _exit(endSignal != 0 ? kStatusSignalBase + endSignal : kStatusFailure);
    }
    rescueTerminal();
    // Back to the default action, with the signal held while the handler runs: raised again, it
    // ends the program as soon as the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kEndTickMs = 20;  // how often the end's bound looks at the terminal
// Every other signal whose default action ends the program: the crashes, and those that another
// program or a resource limit sends.
constexpr int kDeadlySignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGSYS,
                                  SIGTRAP, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};

void catchDeadly(int signal) {
    struct sigaction action {};
    action.sa_handler = rescueOnDeadlySignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void installEndSignals() {
    for (int signal : kEndSignals) {
        struct sigaction action {};
        action.sa_handler = noteEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
        sigaction(signal, &action, nullptr);
    }
    struct sigaction resize {};
    resize.sa_handler = noteResize;
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = 0;
    sigaction(SIGWINCH, &resize, nullptr);
    for (int signal : kDeadlySignals) catchDeadly(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catchDeadly(signal);
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndSignals) sigaddset(&ending, signal);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

void boundTheEnd(int stalledMs, int mostMs) {
    stalledTicks = std::max(stalledMs / kEndTickMs, 1);
    stalledTicksLeft = stalledTicks;
    ticksLeft = std::max(mostMs / kEndTickMs, 1);
    endBounded = 1;
    itimerval timer{};
    timer.it_value.tv_usec = kEndTickMs * 1000;
    timer.it_interval = timer.it_value;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void endIsDone() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    endBounded = 0;
}

int pendingEndSignal() { return endSignal; }

void endAtOnceWhileWaiting(std::string_view line) {
    const SignalsHeld held;
    atOnceLength = std::min(line.size(), sizeof atOnceLine);
    if (atOnceLength > 0) std::memcpy(atOnceLine, line.data(), atOnceLength);
    endingAtOnce = 1;
}

void endNoLongerAtOnce() { endingAtOnce = 0; }

void endAsByHangup() {
    // Written with the ending signals held back, so that one of them cannot be lost in between.
    const SignalsHeld held;
    if (endSignal == 0) endSignal = SIGHUP;
}

bool resizedSinceLastLook() {
    if (resized == 0) return false;
    resized = 0;
    return true;
}

void checkEndSignal() {
    if (endSignal != 0) throw SignalEnd{endSignal};
}

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kEndSignals) sigaddset(&held, signal);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGTSTP);
    sigprocmask(SIG_BLOCK, &held, &open_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &open_, nullptr); }

BrokenPipesOfOwnWrites::BrokenPipesOfOwnWrites() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe, &was_);
}

BrokenPipesOfOwnWrites::~BrokenPipesOfOwnWrites() {
    catchDeadly(SIGPIPE);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The kernel raises a write's broken pipe as sent by the writer itself.
    bool fromOutside = false;
    siginfo_t info{};
    const timespec none{};
    while (sigtimedwait(&pipe, &info, &none) == SIGPIPE) {
        if (info.si_code != SI_USER || info.si_pid != getpid()) fromOutside = true;
    }
    sigprocmask(SIG_SETMASK, &was_, nullptr);
    if (fromOutside) raise(SIGPIPE);
}

int* waitInterrupted() { return &interruptFlag; }

int* descriptorToCut() { return &cutDescriptor; }

void armTerminalRescue(const termios& found, std::string_view undo) {
    sigset_t all, was;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &was);
    rescueMode = found;
    rescueLength = std::min(undo.size(), sizeof rescueBytes);
    if (rescueLength > 0) std::memcpy(rescueBytes, undo.data(), rescueLength);
    rescueArmed = 1;
    sigprocmask(SIG_SETMASK, &was, nullptr);
}

void disarmTerminalRescue() { rescueArmed = 0; }

}  // namespace vm
