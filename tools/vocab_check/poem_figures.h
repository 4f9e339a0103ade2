// The poems themselves: composed in the checker as the program composes them, from fixed clock
// readings in normal and in professional mode, and counted for how varied their rhymes sound.
#pragma once

#include <string>

#include "tools/vocab_check/report.h"
#include "vocabulary/vocabulary.h"

namespace vm {

// What the poems of one mode show.
struct ModePoems {
    int poems = 0;           // composed
    long long lines = 0;     // all their lines
    double rhymeSounds = 0;  // exp of the entropy of the lines' words' endings of 2 letters
    int longPoems = 0;       // poems of kLongPoemLines lines or more
    int oneEndingPoems = 0;  // of those, the ones whose lines mostly end alike (see below)
    std::string stop;        // the fatal stop that ended the composing, "" when none did
    int stoppedAt = 0;       // the poem it ended, from 1
};

struct PoemFigures {
    bool composed = false;  // false when the vocabulary's faults keep the program from it
    ModePoems normal;
    ModePoems professional;
};

// The clock reading, in hundredths since midnight, at which the program starts its poem n (from
// 0) of the kPoemsPerMode of a mode: spread over the day, the same at every check.
int poemClockReading(int n);

// One mode's poems: for each clock reading of poemClockReading, the random source seeded from it
// as the program seeds it at start-up, then one poem composed as the poem cycle composes it.
ModePoems composeModePoems(const Vocabulary& vocabulary, bool professional);

// Both modes' poems, and a fault for a mode in which the program would stop.
PoemFigures checkPoems(const Vocabulary& vocabulary, const std::string& label, Report& report);

// Warns where a mode's figures miss their targets.
void judgePoems(const PoemFigures& figures, const std::string& label, Report& report);

}  // namespace vm
