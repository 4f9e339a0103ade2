// The console's operations: the writing rule, cursor and colour, formatted numbers, key polls,
// and the one step that shows the grid on the devices.
#include "console/console.h"

#include <cmath>
#include <vector>

#include "runtime/fatal.h"

namespace vm {

namespace {

constexpr int kTabWidth = 8;
constexpr std::size_t kLongestField = 24;

// A blank holds the background in the field where putCell stores the foreground, so a space typed
// as text and a blank can differ in colour.
Cell blankCell(const Console& console) {
    return Cell{' ', static_cast<std::uint8_t>(console.background)};
}

void checkColour(int colour) {
    if (colour < 0 || colour > 15) fatalStop("Illegal function call", FatalPlace::colourOutOfRange);
}

// Leaves the column one past the cell, even after the last one; the wrap waits until
// writeCharacter has another character to place.
void putCell(Console& console, std::uint8_t character) {
    console.grid[console.row - 1][console.column - 1] =
        Cell{character, static_cast<std::uint8_t>(console.foreground)};
    console.changed = true;
    ++console.column;
}

// A text too long for the rest of the row starts on a new one, unless it already stands at column
// 1, where a longer text wraps character by character. With a wrap pending, room is 0: an empty
// text then leaves the cursor alone.
void writeText(Console& console, std::string_view text) {
    const int room = kColumns - (console.column - 1);
    if (static_cast<int>(text.size()) > room && console.column != 1) endRow(console);
    for (char c : text) writeCharacter(console, static_cast<std::uint8_t>(c));
}

// A number field of a template: "#" runs with an optional point and decimals.
struct Field {
    std::size_t start, end;  // [start, end) in the template
    int width, decimals;
    bool hasPoint;
};

std::vector<Field> findFields(std::string_view t) {
    std::vector<Field> fields;
    std::size_t i = 0;
    while (i < t.size()) {
        // A point opens a field only when a "#" follows, so ".##" is a field of width 0 with 2
        // decimals, while a lone "." stays literal text.
        bool pointThenHash = t[i] == '.' && i + 1 < t.size() && t[i + 1] == '#';
        if (t[i] != '#' && !pointThenHash) {
            ++i;
            continue;
        }
        Field f{i, i, 0, 0, false};
        while (i < t.size() && t[i] == '#') ++f.width, ++i;
        if (i + 1 < t.size() && t[i] == '.' && t[i + 1] == '#') {
            f.hasPoint = true;
            ++i;
            while (i < t.size() && t[i] == '#') ++f.decimals, ++i;
        }
        f.end = i;
        // The limit counts the point too: "##.##" takes 5 of the 24 characters.
        if (f.end - f.start > kLongestField) {
            fatalStop("Illegal function call", FatalPlace::fieldTooLong);
        }
        fields.push_back(f);
    }
    return fields;
}

}  // namespace

void present(Console& console) {
    if (!console.changed || console.devices == nullptr) return;
    console.devices->show(console.grid);
    console.changed = false;
}

// From row kWindowRows or below it, the window scrolls up by one and the cursor lands on its last
// row; grid rows below the window stay as they are. Rows are copied from the top down, so each is
// read before it is overwritten.
void endRow(Console& console) {
    if (console.row >= kWindowRows) {
        for (int r = 0; r < kWindowRows - 1; ++r) console.grid[r] = console.grid[r + 1];
        console.grid[kWindowRows - 1].fill(blankCell(console));
        console.changed = true;
        console.row = kWindowRows;
    } else {
        ++console.row;
    }
    console.column = 1;
}

void writeCharacter(Console& console, std::uint8_t character) {
    if (console.column == kPendingWrap) endRow(console);
    if (character != '\t') {
        putCell(console, character);
        return;
    }
    // Writes at least one space: a tab at column 1 fills eight cells and ends at column 9, one at
    // column 8 fills a single cell.
    do {
        putCell(console, ' ');
    } while ((console.column - 1) % kTabWidth != 0);
}

void setUpConsole(Console& console, Devices& devices) {
    // Devices and colours come before the clearing, which fills the grid with the background and
    // shows it at once.
    console.devices = &devices;
    console.foreground = 15;
    console.background = 0;
    clearScreen(console);
}

void clearScreen(Console& console) {
    for (auto& row : console.grid) row.fill(blankCell(console));
    console.changed = true;
    console.row = 1;
    console.column = 1;
    present(console);
}

void setColour(Console& console, int foreground) {
    checkColour(foreground);
    console.foreground = foreground;
}

void setColour(Console& console, int foreground, int background) {
    // Both colours are checked before either is stored.
    checkColour(foreground);
    checkColour(background);
    console.foreground = foreground;
    console.background = background;
}

void setCursor(Console& console, int row, int column) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) {
        fatalStop("Illegal function call", FatalPlace::cursorOutOfRange);
    }
    console.row = row;
    console.column = column;
}

void printText(Console& console, std::string_view text) {
    writeText(console, text);
    present(console);
}

void printLine(Console& console, std::string_view text) {
    writeText(console, text);
    endRow(console);
    present(console);
}

// Fields take the values in turn, and the template starts over when values remain: "#, " with 1
// and 2 gives "1, 2, ". The literal text after a field is written right after its number, up to
// the next field or the template's end. Without values only the row ends.
void printFormatted(Console& console, std::string_view t, std::initializer_list<double> values) {
    const std::vector<Field> fields = findFields(t);
    if (fields.empty()) fatalStop("Illegal function call", FatalPlace::templateWithoutField);

    std::size_t position = 0;  // where the next literal text starts
    std::size_t next = 0;      // the field that takes the next value
    auto writeLiteralsUpTo = [&](std::size_t end) {
        for (; position < end; ++position) {
            writeCharacter(console, static_cast<std::uint8_t>(t[position]));
        }
    };
    for (double value : values) {
        if (next == fields.size()) {  // the template's end: go on from its beginning
            writeLiteralsUpTo(t.size());
            position = 0;
            next = 0;
        }
        const Field& field = fields[next];
        writeLiteralsUpTo(field.start);
        for (char c : layoutNumber(value, field.width, field.decimals, field.hasPoint)) {
            writeCharacter(console, static_cast<std::uint8_t>(c));
        }
        position = field.end;
        ++next;
        writeLiteralsUpTo(next < fields.size() ? fields[next].start : t.size());
    }
    endRow(console);
    present(console);
}

std::string readKey(Console& console) { return console.devices->pollKey(); }

std::string readKeyAfterIdlePolls(Console& console, IdlePolls& ahead,
                                  const std::function<long()>& idleAhead) {
    // The devices are asked for a new run of empty polls only once the last is used up. If they
    // answer 3, this call and the next two return an empty text without polling, and the fourth
    // asks again. An answer of 0, or an idleAhead of 1 or less, leads to a real poll.
    if (ahead.empty == 0) {
        const long most = idleAhead();
        if (most > 1) ahead.empty = console.devices->idlePolls(most);
    }
    if (ahead.empty > 0) {
        --ahead.empty;
        return {};
    }
    return readKey(console);
}

void bell(Console& console) { console.devices->bell(); }

void holdScreen(Console& console, int milliseconds) { console.devices->holdScreen(milliseconds); }

}  // namespace vm
