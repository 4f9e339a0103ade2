// The page's rows worked out: runs of one colour, row texts, the print area, a typed character's
// key text, the page's table, the clock's reading of a local time and what is told at a look.
#include "web/page_model.h"

#include <utility>

#include "charset/cp437.h"
#include "device_interface/key_codes.h"

namespace vm {

namespace {

constexpr std::uint8_t kBlankRunColour = 15;
// Byte 0 is the return and byte 1 the line feed; addPrinterBytes and printAreaText pick them out
// by index.
constexpr std::string_view kLineBreak = "\r\n";

// Judged by glyph, not by code, so any code drawn as a space counts, whatever its colour.
bool isBlank(const Cell& cell) { return cp437Glyph(cell.character) == U' '; }

constexpr std::size_t kStatusRow = 0;

// The row's text without the blanks at its ends.
std::string trimmedText(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    // A row of blanks has no first character, and substr would throw if it started at npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

}  // namespace

std::vector<ColourRun> colourRuns(const std::array<Cell, kColumns>& row) {
    std::vector<ColourRun> runs;
    std::size_t leadingBlanks = 0;
    for (const Cell& cell : row) {
        if (isBlank(cell)) {
            if (runs.empty()) {
                ++leadingBlanks;
            } else {
                // The blank's own colour is ignored: two letters in colour 7 around a blank in
                // colour 2 stay one run of three cells.
                runs.back().cells += 1;
                runs.back().text += ' ';
            }
            continue;
        }
        // Only the low four bits count, so colours 0x17 and 0x07 share a run.
        if (runs.empty() || runs.back().colour != (cell.colour & 15)) {
            runs.push_back({static_cast<std::uint8_t>(cell.colour & 15), 0, {}});
        }
        runs.back().cells += 1;
        appendCp437Utf8(runs.back().text, cell.character);
    }
    // In a row of blanks no run was opened; this empty one keeps front() valid and receives all
    // the counted blanks below.
    if (runs.empty()) runs.push_back({kBlankRunColour, 0, {}});
    runs.front().cells += static_cast<int>(leadingBlanks);
    runs.front().text.insert(0, leadingBlanks, ' ');
    return runs;
}

std::string rowText(const std::array<Cell, kColumns>& row) {
    std::string text;
    text.reserve(kColumns);
    for (const Cell& cell : row) appendCp437Utf8(text, cell.character);
    return text;
}

// The held return outlives the call, so a pair split between calls still joins: "A\r" and then
// "\nB" give "A", one line break, "B".
void addPrinterBytes(PrintArea& area, std::string_view bytes) {
    for (char c : bytes) {
        if (area.heldReturn) {
            // Cleared before the byte is judged, because that byte may be a return to hold in
            // turn: "\r\r\n" gives one return glyph and one line break.
            area.heldReturn = false;
            if (c == kLineBreak[1]) {
                area.text += '\n';
                continue;
            }
            area.text += cp437Utf8(static_cast<std::uint8_t>(kLineBreak[0]));
        }
        if (c == kLineBreak[0]) {
            area.heldReturn = true;
        } else {
            area.text += cp437Utf8(static_cast<std::uint8_t>(c));
        }
    }
}

std::string printAreaText(const PrintArea& area) {
    if (!area.heldReturn) return area.text;
    return area.text + cp437Utf8(static_cast<std::uint8_t>(kLineBreak[0]));
}

std::string keyOfPageCode(int code) {
    if (code < 0) return {};
    // A code of kPageNoCharacter + 59 gives scan code 59.
    if (code >= kPageNoCharacter) return noCharacterKey(code - kPageNoCharacter);
    return keyTextOfCharacter(static_cast<char32_t>(code));
}

namespace {

// The page table's JSON, written once when the program is compiled.
struct PageTableText {
    char text[1024] = {};
    std::size_t size = 0;

    constexpr void add(std::string_view part) {
        for (char c : part) text[size++] = c;
    }
    constexpr void addNumber(int number) {
        char digits[8] = {};
        int count = 0;
        // Digits come out lowest first and are then copied backwards: 25 is stored as 5, 2.
        // Testing after the first pass lets 0 write one digit. The number must not be negative or
        // exceed eight digits.
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0) text[size++] = digits[--count];
    }
    // "name":number, with a comma before all but the first of its object.
    constexpr void addEntry(bool first, std::string_view name, int number) {
        add(first ? "\"" : ",\"");
        // The name goes in unescaped, so it must hold no quote or backslash.
        add(name);
        add("\":");
        addNumber(number);
    }
};

constexpr PageTableText makePageTable() {
    PageTableText table;
    table.add("{\"rows\":");
    table.addNumber(kRows);
    table.add(",\"noCharacter\":");
    table.addNumber(kPageNoCharacter);
    table.add(",\"named\":{");
    bool first = true;
    for (const NamedKey& key : kNamedKeys) {
        table.addEntry(first, key.name, key.scanCode);
        first = false;
    }
    table.add("},\"control\":{");
    first = true;
    for (const ControlKey& key : kControlKeys) {
        table.addEntry(first, key.name, key.code);
        first = false;
    }
    table.add("},\"alt\":{");
    // Reset once for all the rows, since their keys share one object.
    first = true;
    for (const AltRow& row : kAltRows) {
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            // Keys in a row have consecutive scan codes: in a row starting at 16, the third key
            // gets 16 + 2 = 18.
            table.addEntry(first, row.keys.substr(i, 1), row.firstScanCode + static_cast<int>(i));
            first = false;
        }
    }
    table.add("}}");
    return table;
}

// Being constexpr, a table that outgrew its text array would fail to compile.
constexpr PageTableText kPageTable = makePageTable();

}  // namespace

std::string pageTable() { return std::string(kPageTable.text, kPageTable.size); }

std::int32_t clockOfLocalTime(int hour, int minute, int second, int millisecond) {
    // Division drops the remainder, so 999 milliseconds give 99 hundredths and never carry into
    // the next second.
    return clockReading(hour, minute, second, millisecond / 10);
}

void noteShown(Announcer& announcer, const Grid& grid) {
    if (grid[kStatusRow] == announcer.statusShown) return;
    announcer.statusShown = grid[kStatusRow];
    // Stays set until the next look, even if the line changes back before then.
    announcer.statusWritten = true;
}

std::string announcementAtPoll(Announcer& announcer, const Grid& grid) {
    int changed = 0;
    for (std::size_t r = kStatusRow + 1; r < grid.size(); ++r) {
        if (grid[r] == announcer.cells[r]) continue;
        // Stored before the texts are compared, so a row that was only recoloured is not read
        // again at the next look.
        announcer.cells[r] = grid[r];
        std::string text = rowText(grid[r]);
        if (text == announcer.rows[r]) continue;
        announcer.rows[r] = std::move(text);
        ++changed;
    }
    // Taken and cleared at every look, before the early return, so an old status change cannot
    // pair with a row that changes later.
    const bool statusWritten = std::exchange(announcer.statusWritten, false);
    if (changed < 2 && !(changed == 1 && statusWritten)) return {};
    std::string announcement;
    // Goes through unchanged rows too; the loop above has brought every stored text up to date.
    for (std::size_t r = kStatusRow + 1; r < grid.size(); ++r) {
        std::string line = trimmedText(announcer.rows[r]);
        if (line.empty()) continue;
        if (!announcement.empty()) announcement += '\n';
        announcement += line;
    }
    return announcement;
}

}  // namespace vm
