// The poem screen's rows written: status line, banner, the poem's lines and their colours.
#include "ui/poem_screen.h"

#include <cstdlib>
#include <string>

#include "runtime/text.h"
#include "composer/mode_flags.h"

namespace vm {

namespace {

// Both status templates are 27 characters; the start form's "0" and "0.0" are plain text.
constexpr std::string_view kStartTemplate = " 0 / #   Tempo:    0.0 sec ";
constexpr std::string_view kProgressTemplate = " # / #   Tempo: ####.# sec ";
constexpr int kStatusRow = 1;
constexpr int kBannerColumn = 29;
constexpr int kBannerTrail = 15;     // spaces written as a text of their own after the banner
constexpr int kRedrawTrail = 40;     // spaces behind each line in the redraw
constexpr int kRedrawBlankRow = 50;  // spaces of a row below the poem in the redraw
constexpr int kPlainColour = 7;
constexpr int kRedrawPlainColour = 1;

std::string banner() { return "* VERSIMACCHINATORE * " + std::string(kCreditText) + " *"; }

}  // namespace

int gradientColour(int n) { return std::abs(11 - n) + 2; }

void showPoemHeader(Console& console, double filledStanzas) {
    setCursor(console, kStatusRow, 1);
    printFormatted(console, kStartTemplate, {filledStanzas + 1});
    setCursor(console, kStatusRow, kBannerColumn);
    printText(console, banner());
    printLine(console, spaces(kBannerTrail));
}

void showStanzaProgress(Console& console, Clock& clock, double stanza, double filledStanzas,
                        double startTime) {
    setCursor(console, kStatusRow, 1);
    const double now = timeOfDay(clock);
    printFormatted(console, kProgressTemplate,
                   {stanza, filledStanzas + 1, elapsedSeconds(now, startTime)});
}

void startPoemRows(Console& console) { printLine(console, ""); }

void showPoemLine(Console& console, Poem& poem, int n, double colourMode) {
    setColour(console, isOn(colourMode) ? gradientColour(n) : kPlainColour);
    std::string& text = poem.lineText[static_cast<std::size_t>(n)];
    text = spaces(kLineIndent) + text;
    // Spaces up to the row's width, so that nothing of a longer line of an earlier poem stays
    // beside a shorter one.
    printLine(console, leftPart(text + spaces(kPoemColumns), kPoemColumns));
}

void clearRowsAfterPoem(Console& console, double lineCount) {
    for (int r = static_cast<int>(lineCount) + 1; r <= kMostLines; ++r) {
        setCursor(console, r + kPoemFirstRow - 1, 1);
        printLine(console, spaces(kPoemColumns));
    }
    setCursor(console, 1, 1);
}

void showFinalStatus(Console& console, Clock& clock, double filledStanzas, double startTime) {
    setColour(console, kPlainColour);
    const double now = timeOfDay(clock);
    printFormatted(console, kProgressTemplate,
                   {filledStanzas + 1, filledStanzas + 1, elapsedSeconds(now, startTime)});
}

void redrawPoem(Console& console, const Poem& poem, double colourMode) {
    for (int n = 1; n <= kMostLines; ++n) {
        setColour(console, kRedrawPlainColour, 0);
        if (isOn(colourMode)) setColour(console, gradientColour(n));
        setCursor(console, n + kPoemFirstRow - 1, 1);
        printText(console, poem.lineText[static_cast<std::size_t>(n)]);
        printLine(console, spaces(kRedrawTrail));
    }
    for (int r = static_cast<int>(poem.lineCount) + 1; r <= kMostLines; ++r) {
        setCursor(console, r + kPoemFirstRow - 1, 1);
        printLine(console, spaces(kRedrawBlankRow));
    }
    setColour(console, kPlainColour);
}

}  // namespace vm
