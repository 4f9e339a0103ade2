// The exit statuses of the program, its replay runner, its browser edition and the vocabulary
// checker. Which failure ends with which is the table at the top of runtime/fatal.h.
#pragma once

namespace vm {

inline constexpr int kStatusDone = 0;          // key 2, an option answered, every rule held
inline constexpr int kStatusFailure = 1;       // a fatal stop, a refusal, a failed write, the rest
inline constexpr int kStatusVocabularyFault = 1;  // the checker: the program cannot use it
inline constexpr int kStatusUsage = 2;         // an argument or an option the program does not know
inline constexpr int kStatusPoweredOff = 3;    // a scripted run that used up its polls
inline constexpr int kStatusPrintLost = 4;     // key 2 ended a run whose printed lines did not
                                               // all reach the printer
inline constexpr int kStatusSignalBase = 128;  // after signal n: this plus n

}  // namespace vm
