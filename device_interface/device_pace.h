// The pace that every device waiting in real time keeps (the terminal, and the browser page): the
// key poll's length, the longest wait made ahead, and the fatal stop's pause. The replay makes its
// polls at once and keeps none of it.
#pragma once

#include <chrono>

namespace vm {

// The clock that the waits in real time are measured on: it never jumps with the time of day.
using MonotonicClock = std::chrono::steady_clock;

// One key poll waits this long for a key: about 100 polls a second, so that the menu turns about
// once a second and the title's countdown keeps its five seconds.
inline constexpr std::chrono::milliseconds kPollTime{10};
// The most polls one wait made ahead takes: a day of polls. A longer wait has no end (it lasts
// until a key), as no clock of the program is read that far ahead.
inline constexpr long kDayOfPolls = 8'640'000;
// The pause before the fatal stop's wait for a key, so that a key typed on the way out is not
// taken as the answer.
inline constexpr std::chrono::milliseconds kFatalPause{500};

}  // namespace vm
