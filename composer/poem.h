// The poem being composed and its shape: how many stanzas (rhyme groups), how many lines each,
// and which stanza each line belongs to. One of each lives for the whole run.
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
