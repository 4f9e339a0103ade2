// The menu's texts built, its rotation poll by poll, and its commands carried out.
#include "ui/menu.h"

#include <cmath>
#include <string_view>

#include "runtime/text.h"
#include "ui/poem_screen.h"

namespace vm {

namespace {

constexpr std::string_view kMenuPrefix = "1 - Nuova Poesia  2 - Termina   ";
constexpr int kMenuRow = 1;
constexpr int kMenuColumn = 29;
constexpr int kItemTrail = 6;  // spaces behind the texts of slots 1 to 5
constexpr double kProfessionalSlot = 3;
constexpr double kAutoSlot = 4;
constexpr double kColourSlot = 5;

std::string toggleItem(std::string_view name, double flag) {
    return std::string(kMenuPrefix) + std::string(name) + (isOn(flag) ? "OFF" : "ON ");
}

// The position after one more poll.
double nextPosition(double position) {
    position += kMenuStep;
    return position > kMenuLimit ? 0 : position;
}

int itemAt(double position) { return static_cast<int>(std::floor(position)); }

// The polls from here up to the next one after which the menu line shows another item than
// `shown`, that one included; 1 when no item is shown yet.
long menuIdlePolls(double position, int shown) {
    if (shown < 0) return 1;
    long polls = 0;
    do {
        ++polls;
        position = nextPosition(position);
    } while (itemAt(position) == shown);
    return polls;
}

}  // namespace

void buildMenuItems(MenuItems& items, const ModeFlags& modes) {
    items.text[0] = std::string(kMenuPrefix) + "L - Legge   ";
    items.text[1] = std::string(kMenuPrefix) + "S - Stampa  ";
    items.text[2] = std::string(kMenuPrefix) + "A - Archivia";
    items.text[3] = toggleItem("P - Pro  ", modes.professionalMode);
    items.text[4] = toggleItem("X - Auto ", modes.autoMode);
    items.text[5] = toggleItem("C - Col  ", modes.colourMode);
    for (std::size_t slot = 1; slot <= 5; ++slot) items.text[slot] += spaces(kItemTrail);
}

void archiveStep() {}
void readStep() {}

MenuOutcome runMenu(Console& console, ModeFlags& modes, MenuItems& items, double& position,
                    const Poem& poem, Printer& printer) {
    for (;;) {
        buildMenuItems(items, modes);
        for (;;) {
            // Every poll moves the position on, and the menu line shows the position's item: the
            // polls after which it still shows the same item write nothing, and the devices make
            // them ahead.
            std::string key;
            IdlePolls ahead;
            int shown = -1;  // the item this wait has written on the menu line, -1 before any
            do {
                key = readKeyAfterIdlePolls(console, ahead,
                                            [&] { return menuIdlePolls(position, shown); });
                position = nextPosition(position);
                if (itemAt(position) != shown) {
                    shown = itemAt(position);
                    setCursor(console, kMenuRow, kMenuColumn);
                    printLine(console, items.text[static_cast<std::size_t>(shown)]);
                }
            } while (key.empty());

            if (key == "1") {
                bell(console);
                return MenuOutcome::newPoem;
            }
            if (key == "2") {
                bell(console);
                return MenuOutcome::end;
            }
            key = upperCase(key);
            if (key == "L") {
                bell(console);
                readStep();
            }
            if (key == "S") {
                bell(console);
                key = printPoem(console, poem, printer);
            }
            if (key == "A") {
                bell(console);
                archiveStep();
            }
            if (key == "P") {
                bell(console);
                modes.professionalMode = toggled(modes.professionalMode);
                position = kProfessionalSlot;
                break;
            }
            if (key == "X") {
                bell(console);
                modes.autoMode = toggled(modes.autoMode);
                position = kAutoSlot;
                break;
            }
            if (key == "C") {
                bell(console);
                modes.colourMode = toggled(modes.colourMode);
                position = kColourSlot;
                redrawPoem(console, poem, modes.colourMode);
                break;
            }
        }
    }
}

}  // namespace vm
