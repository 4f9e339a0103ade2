// The exit statuses of the program and of its replay runner and browser edition.
#pragma once

namespace vm {

inline constexpr int kStatusDone = 0;          // key 2, or an option answered
inline constexpr int kStatusFailure = 1;       // a fatal stop, a refusal to start, a failed write
inline constexpr int kStatusUsage = 2;         // an argument or an option the program does not know
inline constexpr int kStatusPoweredOff = 3;    // a scripted run that used up its polls
inline constexpr int kStatusPrintLost = 4;     // key 2 ended a run whose printed lines did not
                                               // all reach the printer
inline constexpr int kStatusInternal = 70;     // a failure the program does not know
inline constexpr int kStatusSignalBase = 128;  // after signal n: this plus n

}  // namespace vm
