// The waits for a key on the real terminal: one key press read to its end from the keyboard's
// bytes, and sleeps in the kernel until input comes, a deadline passes or a signal ends the
// wait. Templates over what Ctrl-L redraws and what is looked at around every sleep, so that the
// class that owns the terminal plugs its own in.
#pragma once

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>

#include "device_interface/device_pace.h"
#include "devices/signals/signals.h"
#include "devices/terminal/key_reader.h"
#include "devices/terminal/terminal_codes.h"

namespace vm {

// An Escape alone is told apart from the start of an escape sequence by this wait, which is also
// the longest pause between two bytes of one sequence.
inline constexpr int kEscapeDelayMs = 100;
// Ctrl-L: the terminal's own repaint, never a key of the program.
inline constexpr char kRepaintKey[] = "\x0c";
// One poll's wait, in milliseconds.
inline constexpr int kPollWaitMs = static_cast<int>(kPollTime.count());

// How a key read went: a key, nothing within the time (or only bytes that make no key), the end
// of input, or a terminal that has hung up or gives errors.
enum class Read { key, none, ended, hungUp };

// Where keys are read: the keyboard's bytes, and the form of the terminal's mouse reports.
struct KeySource {
    KeyReader reader;
    MouseReport mouse;
    // The keyboard: readable, at its end (a read gave nothing), or gone (it has hung up, or gives
    // errors).
    Read input = Read::none;
    // While the signals that end a wait are held back, the mask that lets them through during a
    // wait for the rest of a key press; null when they are not held.
    const sigset_t* open = nullptr;
};

inline timespec timespecOf(MonotonicClock::duration length) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(length - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

// The bytes that have come from the keyboard within waitMs, "" when none; notes in source.input
// when the keyboard has ended or gone. An ending signal ends the wait; any other signal (a resize,
// a stop) does not, so that the rest of a key press is not cut off by it.
inline std::string moreInput(KeySource& source, int waitMs) {
    if (source.input != Read::none) return "";
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const MonotonicClock::time_point deadline =
        MonotonicClock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    for (;;) {
        const timespec left = timespecOf(
            std::max(deadline - MonotonicClock::now(), MonotonicClock::duration::zero()));
        const int ready = ppoll(&in, 1, &left, source.open);
        if (ready > 0) break;
        if (ready == 0 || errno != EINTR || pendingEndSignal() != 0) return "";
    }
    if ((in.revents & POLLIN) != 0) {
        char bytes[4096];
        const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0) return std::string(bytes, static_cast<std::size_t>(n));
        if (n == 0) {
            // Nothing to read: a terminal that has hung up says so beside it.
            const bool gone = (in.revents & (POLLHUP | POLLERR)) != 0;
            source.input = gone ? Read::hungUp : Read::ended;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            source.input = Read::hungUp;
        }
        return "";
    }
    if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) source.input = Read::hungUp;
    return "";
}

// One key press, begun within timeoutMs and read to its end; Ctrl-L redraws the screen through
// redraw and counts as no key. Bytes that are not valid in the locale's character set are
// dropped, and reading goes on.
template <typename Redraw>
Read readOneKey(KeySource& source, int timeoutMs, std::string& key, Redraw redraw) {
    const MoreBytes more = [&source](int waitMs) { return moreInput(source, waitMs); };
    const KeyRead first = source.reader.read(timeoutMs, more);
    if (first.kind == KeyRead::Kind::nothing) {
        return source.input == Read::none || source.reader.holds() ? Read::none : source.input;
    }
    key = decodeKeyPress(
        first, [&source, &more](int waitMs) { return source.reader.read(waitMs, more); },
        [&source](const KeyRead& read) { source.reader.giveBack(read); }, source.mouse,
        kEscapeDelayMs);
    if (key == kRepaintKey) {
        redraw();
        return Read::none;
    }
    return key.empty() ? Read::none : Read::key;
}

// Sleeps in the kernel until input comes or the deadline passes (MonotonicClock::time_point::max()
// for none), then reads the key if one came. look() runs before every sleep and after every
// wake-up, with the signals that end a wait held back until the sleep lets them through: it
// raises SignalEnd after an ending signal and repaints after a stop.
template <typename Redraw, typename Look>
Read awaitKey(KeySource& keys, MonotonicClock::time_point deadline, std::string& key, Redraw redraw,
              Look look) {
    for (;;) {
        {
            SignalsHeld held;
            look();
            // What has come already, or is held from the last key press.
            keys.open = &held.open();
            const Read now = readOneKey(keys, 0, key, redraw);
            keys.open = nullptr;
            if (now != Read::none) return now;
            if (keys.reader.holds()) continue;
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
        // Input has come: a key press begun now is read to its end.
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
