// The poem being composed and its shape: how many stanzas (rhyme groups), how many lines each,
// and which stanza each line belongs to. One of each lives for the whole run.
//
// The numeric model, which every layer follows:
//
// - Counts, indexes, flags, times and the menu's position are all doubles, so that they meet in
//   one arithmetic with nothing converted in between: a draw is INT(r * n + k) formed in double
//   of a float r and a count n (drawInt), the elapsed seconds are a double difference of times,
//   and the seed is the double bit pattern of the start time. The times and the position carry
//   fractions, so an int among them truncates (an int startTime seeds other poems; an int
//   position never moves). The mode flags are 0 and -1 and count as on only at -1; a toggle is
//   |flag| - 1, so a flag of 1 is off and toggles to 0.
// - The per-line and per-stanza tables are 1-based: slot n belongs to line (or stanza, phrase,
//   word) n, and slot 0 is never used. The loops run from 1 to the count, and a count of 0 means
//   an empty table; the article table leaves slots 0 and 7 empty so that the indefinite article
//   of class c is at c + kIndefiniteOffset. Shifting a table to 0-based changes every draw's
//   meaning (a draw of INT(r * n + 1) is a slot number).
// - The clock is single precision (timeOfDay returns float): the seconds since midnight are
//   rounded to a float and then held as a double. Around noon a float moves in steps of 1/256 s,
//   from 65536 s (18:12:16) on in steps of 1/128 s, so a countdown started at noon shows 4.9 at
//   12:00:00.15 where a clock kept in double would show 4.8. The start time read this way is also
//   the random source's seed, whose bit pattern picks the poems.
// - The menu's position moves by the single-precision 0.01 held as a double (kMenuStep,
//   0.009999999776482582) at every poll and falls back to 0 once above the single-precision
//   5.98; the floor of the position is the item shown. Item 0 thus stays for 100 polls from 0
//   (100 steps stay just under 1), item 5 for 98, and a turn takes 599 polls; with a step of
//   exactly 0.01, 100 steps already pass 1 and item 0 would show for 99 polls, and an int
//   position cannot move by a step at all.
#pragma once

#include <array>
#include <string>

namespace vm {

inline constexpr int kLineSlots = 25;  // 5 stanzas of at most 5 lines
inline constexpr int kMostLines = 21;  // longer shapes are drawn again
inline constexpr int kStanzaSlots = 5;
inline constexpr int kMostLinesPerStanza = 5;

// Per-line tables use slots 1 to lineCount; slot 0 is never used.
struct Poem {
    // The line's text: its rhyme word, then article and word, then the finished line; once
    // shown, the finished line behind a 10-space indent.
    std::array<std::string, kLineSlots + 1> lineText;
    std::array<double, kLineSlots + 1> stanzaOfLine{};  // 1 to 5 once dealt out, 0 otherwise
    std::array<double, kLineSlots + 1> articleClass{};  // 1 to 6; kept from poem to poem
    std::array<double, kLineSlots + 1> phraseOfLine{};  // the phrase drawn for the line, or 0
    double lineCount = 0;                               // 1 to 21 once the shape is accepted
};

struct PoemShape {
    double stanzaCount = 0;                                 // 1 to 5
    std::array<double, kStanzaSlots + 1> linesPerStanza{};  // slots 1 to 5; 0 after dealing
    double filledStanzas = 0;                               // stanzas that drew a line
};

}  // namespace vm
