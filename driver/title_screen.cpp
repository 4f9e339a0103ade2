// The title screen drawn, its countdown run pass by pass, and the confirmation shown.
#include "driver/title_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "runtime/text.h"
#include "runtime/version.h"
#include "ui/poem_screen.h"

namespace vm {

namespace {

constexpr std::string_view kTitle = "* V E R S I M A C C H I N A T O R E *  v. ";
constexpr int kTitleIndent = 19;
constexpr int kCreditIndent = 27;
constexpr std::string_view kPromptFirst =
    "         Premere un tasto per inserire il modo professionale prima che";
constexpr std::string_view kPromptSecond = "         scada il tempo!";
constexpr std::string_view kCountdownTemplate = "##.# sec.";
constexpr int kCountdownDigits = 2;  // the template's field: two digits, a point, one decimal
constexpr int kCountdownDecimals = 1;
constexpr std::string_view kConfirmation = "PROFESSIONAL MODE INSERITO!";
constexpr int kConfirmationIndent = 25;
// How long the confirmation stays before the vocabulary loads, which takes well under a
// millisecond and clears the screen after it.
constexpr int kConfirmationHoldMs = 1000;
constexpr int kPromptRow = 8;
constexpr int kCountdownRow = 9;
constexpr int kCountdownColumn = 29;
constexpr double kWindowSeconds = 5;
constexpr double kFirstShown = 10;  // the first pass shows this before any time is taken

// The countdown's figure for a remaining time, as its template's field shows it.
std::string countdownFigure(double remaining) {
    return layoutNumber(remaining, kCountdownDigits, kCountdownDecimals, true);
}

// The seconds left in the window at a time of day (seconds).
double remainingAt(double now, double startTime) {
    return kWindowSeconds - elapsedSeconds(now, startTime);
}

// The countdown passes that can be made from here up to the next one after which the screen
// changes, that one included. Each pass shows the remaining time that the reading of the pass
// before gave, then reads the clock: this pass alone, when it shows a new figure; otherwise up to
// the pass after the reading that gives a new figure, or up to the pass whose reading closes the
// window, whichever comes first. How many passes the clock takes to get there, the devices tell.
long countdownIdlePolls(Clock& clock, double remaining, double startTime,
                        const std::string& shown) {
    if (countdownFigure(remaining) != shown) return 1;
    // Hundredths on from the last reading: the remaining time only falls as the clock moves on.
    std::int32_t toNewFigure = 0;
    std::int32_t toClose = 0;
    for (std::int32_t on = 1; on < kHundredthsPerDay && toClose == 0; ++on) {
        const double later =
            remainingAt(secondsOfDay((clock.lastReading + on) % kHundredthsPerDay), startTime);
        if (later <= 0) {
            toClose = on;
        } else if (toNewFigure == 0 && countdownFigure(later) != shown) {
            toNewFigure = on;
        }
    }
    if (toClose == 0) return 1;
    if (toNewFigure == 0) toNewFigure = toClose;
    const long toNewFigurePasses = clock.devices->pollsUntilClockMoves(toNewFigure);
    const long toClosePasses = clock.devices->pollsUntilClockMoves(toClose);
    if (toNewFigurePasses == kNeverPolls) return toClosePasses;
    return std::min(toNewFigurePasses + 1, toClosePasses);
}

}  // namespace

void runTitleScreen(Console& console, Clock& clock, ModeFlags& modes, double& startTime) {
    setColour(console, 10);
    printLine(console, "");
    printLine(console, spaces(kTitleIndent) + std::string(kTitle) + std::string(programVersion()));
    printLine(console, "");

    setColour(console, 2);
    printLine(console, spaces(kCreditIndent) + std::string(kCreditText));
    for (int i = 0; i < 3; ++i) printLine(console, "");

    setColour(console, 4);
    printLine(console, kPromptFirst);
    printLine(console, kPromptSecond);

    setColour(console, 12);
    modes = ModeFlags{kOff, kOff, kOff};
    startTime = timeOfDay(clock);
    double remaining = kFirstShown;
    std::string shown;  // the figure on the screen, "" before the first pass
    IdlePolls ahead;
    while (modes.professionalMode == kOff && remaining > 0) {
        const std::string key = readKeyAfterIdlePolls(
            console, ahead, [&] { return countdownIdlePolls(clock, remaining, startTime, shown); });
        if (!key.empty()) modes.professionalMode = kOn;
        setCursor(console, kCountdownRow, kCountdownColumn);
        printFormatted(console, kCountdownTemplate, {remaining});
        shown = countdownFigure(remaining);
        remaining = remainingAt(timeOfDay(clock), startTime);
    }

    setCursor(console, kPromptRow, 1);
    printLine(console, spaces(80));
    printLine(console, spaces(80));
    if (isOn(modes.professionalMode)) {
        printLine(console, "");
        printText(console, spaces(kConfirmationIndent));
        printLine(console, kConfirmation);
        printLine(console, "");
        holdScreen(console, kConfirmationHoldMs);
    }
}

}  // namespace vm
