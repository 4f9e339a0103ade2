// The waits for a key on the real terminal: one key press read to its end through the terminal
// library, and sleeps in the kernel until input comes, a deadline passes or a signal ends the
// wait. Templates over what a resize redraws and what is looked at around every sleep, so that the
// class that owns the terminal plugs its own in.
#pragma once

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>

#include "device_interface/device_pace.h"
#include "devices/signals/signals.h"
#include "devices/terminal/terminal_codes.h"

namespace vm {

using MonotonicClock = std::chrono::steady_clock;

// An Escape alone is told apart from the start of an escape sequence by this wait.
inline constexpr int kEscapeDelayMs = 25;
// One poll's wait in the terminal library's unit.
inline constexpr int kPollWaitMs = static_cast<int>(kPollTime.count());

inline int elapsedMs(MonotonicClock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(MonotonicClock::now() - since)
            .count());
}

// How a key read went: a key, nothing within the time, or the keyboard has gone.
enum class Read { key, none, closed };

// Where keys are read: the window, and the form of the terminal's mouse reports.
struct KeySource {
    WINDOW* window;
    MouseReport mouse;
};

// The rest of a key press, read within waitMs: a resize on the way redraws the screen through
// redraw and is no part of it.
template <typename Redraw>
KeyRead readMore(WINDOW* keys, int waitMs, Redraw redraw) {
    for (;;) {
        wtimeout(keys, waitMs);
        wint_t code = 0;
        const int kind = wget_wch(keys, &code);
        if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
            redraw();
            continue;
        }
        if (kind == KEY_CODE_YES) return {KeyRead::Kind::keyCode, static_cast<int>(code)};
        if (kind == OK) return {KeyRead::Kind::character, static_cast<int>(code)};
        return {};
    }
}

// One key press from the terminal library, begun within timeoutMs and read to its end; a resize
// redraws the screen through redraw and counts as no key.
template <typename Redraw>
Read readOneKey(const KeySource& source, int timeoutMs, std::string& key, Redraw redraw) {
    WINDOW* keys = source.window;
    wtimeout(keys, timeoutMs);
    MonotonicClock::time_point start = MonotonicClock::now();
    wint_t code = 0;
    errno = 0;
    int kind = wget_wch(keys, &code);
    if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
        // The library has taken the new size (LINES, COLS) without drawing anything.
        redraw();
        return Read::none;
    }
    if (kind == KEY_CODE_YES || kind == OK) {
        const KeyRead first{
            kind == KEY_CODE_YES ? KeyRead::Kind::keyCode : KeyRead::Kind::character,
            static_cast<int>(code)};
        key = decodeKeyPress(
            first, [keys, &redraw](int waitMs) { return readMore(keys, waitMs, redraw); },
            [](const KeyRead& read) {
                if (read.kind == KeyRead::Kind::keyCode) {
                    ungetch(read.code);
                } else {
                    unget_wch(static_cast<wchar_t>(read.code));
                }
            },
            source.mouse, kEscapeDelayMs);
        return Read::key;
    }
    // Nothing came. Before the time was up and not because of a signal, the input has ended
    // (the terminal has hung up or gives errors): waiting again would fail at once again.
    if (errno == EINTR || pendingEndSignal() != 0) return Read::none;
    if (timeoutMs < 0 || elapsedMs(start) + 1 < timeoutMs) return Read::closed;
    return Read::none;
}

inline timespec timespecOf(MonotonicClock::duration length) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(length - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

// Sleeps in the kernel until input comes or the deadline passes (MonotonicClock::time_point::max()
// for none), then reads the key if one came. look() runs before every sleep and after every
// wake-up, with the signals that end a wait held back until the sleep lets them through: it
// raises SignalEnd after an ending signal and repaints after a stop.
template <typename Redraw, typename Look>
Read awaitKey(const KeySource& keys, MonotonicClock::time_point deadline, std::string& key,
              Redraw redraw, Look look) {
    for (;;) {
        {
            SignalsHeld held;
            look();
            // What the library holds already (the rest of an escape sequence), or a resize.
            if (readOneKey(keys, 0, key, redraw) == Read::key) return Read::key;
            timespec timeout{};
            timespec* limit = nullptr;
            if (deadline != MonotonicClock::time_point::max()) {
                const MonotonicClock::duration left = deadline - MonotonicClock::now();
                if (left <= MonotonicClock::duration::zero()) return Read::none;
                timeout = timespecOf(left);
                limit = &timeout;
            }
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (ppoll(&input, 1, limit, &held.open()) <= 0) continue;  // a signal, or the time
        }
        // Input has come: read as a poll reads, which tells a keyboard that has gone from a key.
        const Read read = readOneKey(keys, kPollWaitMs, key, redraw);
        if (read != Read::none) return read;
    }
}

// Sleeps until the deadline; look() as for awaitKey.
template <typename Look>
void sleepUntil(MonotonicClock::time_point deadline, Look look) {
    for (;;) {
        SignalsHeld held;
        look();
        const MonotonicClock::duration left = deadline - MonotonicClock::now();
        if (left <= MonotonicClock::duration::zero()) return;
        const timespec timeout = timespecOf(left);
        ppoll(nullptr, 0, &timeout, &held.open());
    }
}

}  // namespace vm
