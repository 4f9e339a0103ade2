/*
 * Carries an ending signal from its handler to ordinary code: the handler stores the number in a
 * flag, and checkEndSignal later throws it, as an exception must not leave a handler.
 */
#include "devices/signals.h"

#include <csignal>

#include <signal.h>

namespace vm {

namespace {

volatile std::sig_atomic_t endSignal = 0;

extern "C" void noteEndSignal(int signal) {
    // The first signal is kept: SIGTERM after SIGINT still reports SIGINT.
    if (endSignal == 0) endSignal = signal;
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

void installEndSignals() {
    for (int signal : kEndSignals) {
        struct sigaction action {};
        action.sa_handler = noteEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
        sigaction(signal, &action, nullptr);
    }
}

int pendingEndSignal() { return endSignal; }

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

// Restores the saved mask instead of unblocking, so an outer hold stays in force.
SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &open_, nullptr); }

}  // namespace vm
