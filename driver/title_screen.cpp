#include "driver/title_screen.h"

#include <string>

#include "console/text.h"
#include "ui/poem_screen.h"

namespace vm {

namespace {

constexpr std::string_view kTitle = "* V E R S I M A C C H I N A T O R E *  v. 2.1";
constexpr int kTitleIndent = 19;
constexpr int kCreditIndent = 27;
constexpr std::string_view kPromptFirst =
    "         Premere un tasto per inserire il modo professionale prima che";
constexpr std::string_view kPromptSecond = "         scada il tempo!";
constexpr std::string_view kCountdownTemplate = "##.# sec.";
constexpr std::string_view kConfirmation = "PROFESSIONAL MODE INSERITO!";
constexpr int kConfirmationIndent = 25;
constexpr int kPromptRow = 8;
constexpr int kCountdownRow = 9;
constexpr int kCountdownColumn = 29;
constexpr double kWindowSeconds = 5;
constexpr double kFirstShown = 10;  // the first pass shows this before any time is taken

}  // namespace

void runTitleScreen(Console& console, Clock& clock, ModeFlags& modes, double& startTime) {
    setColour(console, 10);
    printLine(console, "");
    printLine(console, spaces(kTitleIndent) + std::string(kTitle));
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
    while (modes.professionalMode == kOff && remaining > 0) {
        if (!readKey(console).empty()) modes.professionalMode = kOn;
        setCursor(console, kCountdownRow, kCountdownColumn);
        printFormatted(console, kCountdownTemplate, {remaining});
        remaining = kWindowSeconds - elapsedSeconds(timeOfDay(clock), startTime);
    }

    setCursor(console, kPromptRow, 1);
    printLine(console, spaces(80));
    printLine(console, spaces(80));
    if (isOn(modes.professionalMode)) {
        printLine(console, "");
        printText(console, spaces(kConfirmationIndent));
        printLine(console, kConfirmation);
        printLine(console, "");
    }
}

}  // namespace vm
