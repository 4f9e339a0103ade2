// The poem screen: the status line and banner on row 1, the poem from row 3, one line a row.
#pragma once

#include <string_view>

#include "composer/poem.h"
#include "runtime/clock.h"
#include "console/console.h"
#include "vocabulary/vocabulary.h"

namespace vm {

// The credit carried by the banner and by the title screen; 21 characters.
inline constexpr std::string_view kCreditText = "POESIE SU MISURA 2026";

inline constexpr int kPoemFirstRow = 3;  // poem line n stands on row n + 2
inline constexpr int kPoemColumns = 70;  // a shown line is cut to this width
inline constexpr int kLineIndent = 10;   // spaces in front of every stored line once shown
// The vocabulary counts an entry longer than the row's room after the indent as shown wrongly.
static_assert(kRowTextColumns == static_cast<std::size_t>(kPoemColumns - kLineIndent));

// The colour of poem line n in colour mode: 12 at line 1, down to 2 at line 11, up to 12 at 21.
int gradientColour(int n);

void showPoemHeader(Console& console, double filledStanzas);
// The status line while the rhymes are handed out: stanza of filledStanzas + 1 and the seconds
// since startTime.
void showStanzaProgress(Console& console, Clock& clock, double stanza, double filledStanzas,
                        double startTime);
void startPoemRows(Console& console);
// Shows line n in its row and keeps its indented text in the poem.
void showPoemLine(Console& console, Poem& poem, int n, double colourMode);
void clearRowsAfterPoem(Console& console, double lineCount);
// The status line once the poem stands, in colour 7.
void showFinalStatus(Console& console, Clock& clock, double filledStanzas, double startTime);
// Draws all 21 poem rows again from the stored texts, in the colours of the given mode.
void redrawPoem(Console& console, const Poem& poem, double colourMode);

}  // namespace vm
