// Arbitrary sequences of console operations decoded from the bytes. A fatal stop ends only the
// operation that raised it; after every operation the grid, the cursor and the colours must still
// be in their ranges, and the writing rule's promises must hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "runtime/fatal.h"
#include "device_interface/devices.h"

namespace {

// Decodes the fuzzer's bytes into console operations and checks the console after each one. Every
// pass of the loop in LLVMFuzzerTestOneInput copies the console, takes one byte to pick an
// operation and more for its arguments, runs it, and compares the result with the copy and with a
// small model of the cursor. The devices do nothing and their clock stands still. A broken promise
// goes to fail, which aborts; a FatalStop is caught, and the same console carries on into the next
// operation.
struct QuietDevices : vm::Devices {
    void show(const vm::Grid&) override {}
    std::string pollKey() override { return {}; }
    long idlePolls(long most) override { return most; }
    long pollsUntilClockMoves(std::int32_t) override { return vm::kNeverPolls; }
    void bell() override {}
    std::int32_t clockHundredths() override { return 0; }
    void holdScreen(int) override {}
    void awaitKeyAfterFatal() override {}
    void checkForEnd() override {}
    vm::PrinterFailure printerSend(std::string_view) override {
        return vm::PrinterFailure::unavailable;
    }
    vm::PrinterFailure printerRelease() override { return vm::PrinterFailure::none; }
};

// Reads the fuzzer's bytes in order; past the end every read gives zero.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string text() {
        std::size_t length = byte();
        // The length byte may promise more than is left: with 3 bytes remaining, 200 is cut to 3.
        // This keeps `at` from passing `size`, so size - at cannot wrap round.
        if (length > size - at) length = size - at;
        std::string t(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return t;
    }
    // Mostly a value near the range, its edges and one past them; now and then any 32-bit value.
    // Wide, so that the harness's own offsets never overflow.
    std::int64_t number(int inRange) {
        const std::uint8_t b = byte();
        // The 240 byte values below 0xF0 wrap into 0 to inRange - 1, so with inRange 27 the byte
        // 30 gives 3. The other 16 take four more bytes, high byte first, as a signed number.
        if (b < 0xF0) return b % inRange;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
        return static_cast<std::int32_t>(bits);
    }
    // A number moved by an offset, brought back into what an int argument can hold.
    int argument(int inRange, int offset) {
        const std::int64_t value = number(inRange) + offset;
        // With offset -1 the lowest 32-bit value becomes -2147483649, which does not fit an int;
        // the clamp makes it -2147483648 again.
        return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    }
    double value() {
        if (byte() % 2 == 0) {
            // The high byte has a statement of its own because the two sides of | may be evaluated
            // in either order. Bytes 0x04 and 0xD2 give 1234, so the value is 123.4.
            const std::uint32_t high = byte();
            return static_cast<std::int16_t>(high << 8 | byte()) / 10.0;
        }
        std::uint64_t bits = 0;  // any double: infinities, NaNs, subnormals
        for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

// Aborting makes the fuzzer report the current input as a crash; the cursor and colours printed
// are those the operation left behind.
[[noreturn]] void fail(const char* operation, const char* what, const vm::Console& c) {
    std::fprintf(stderr, "console after %s: %s (cursor %d %d, colours %d %d)\n", operation, what,
                 c.row, c.column, c.foreground, c.background);
    std::abort();
}

void checkRanges(const char* op, const vm::Console& c) {
    if (c.row < 1 || c.row > vm::kRows) fail(op, "cursor row out of 1 to 25", c);
    // Column 81 is a legal resting place: a character written in column 80 leaves the cursor
    // there, and the row ends only when the next character comes.
    if (c.column < 1 || c.column > vm::kPendingWrap) fail(op, "cursor column out of 1 to 81", c);
    if (c.foreground < 0 || c.foreground > 15) fail(op, "foreground out of 0 to 15", c);
    if (c.background < 0 || c.background > 15) fail(op, "background out of 0 to 15", c);
    for (const auto& row : c.grid) {
        for (const vm::Cell& cell : row) {
            if (cell.colour > 15) fail(op, "a cell's colour out of 0 to 15", c);
        }
    }
}

// Where the writing rule leaves the cursor after a row end.
void modelEndRow(int& row, int& column) {
    // Rows 24 and 25 both lead to row 24, since the window scrolls instead of moving the cursor
    // further down.
    row = row >= vm::kWindowRows ? vm::kWindowRows : row + 1;
    column = 1;
}

// The cursor after writing a text without tabs by the writing rule, from (row, column).
void modelWrite(std::size_t length, int& row, int& column) {
    // A text too long for the rest of the row starts on a new one, unless it is already at column
    // 1. From column 71, 10 characters fit and leave column 81; 11 go to the next row and leave
    // column 12.
    if (static_cast<int>(length) > vm::kColumns - (column - 1) && column != 1)
        modelEndRow(row, column);
    for (std::size_t i = 0; i < length; ++i) {
        // The wrap comes before a character, not after it, so a text that exactly fills a row
        // stays on that row.
        if (column == vm::kPendingWrap) modelEndRow(row, column);
        ++column;
    }
}

void printFormattedWith(vm::Console& console, const std::string& t, Input& in) {
    // One byte picks one to four values. Braced lists are evaluated left to right, so the values
    // are read from the input in the order they are passed.
    switch (in.byte() % 4) {
        case 0:
            vm::printFormatted(console, t, {in.value()});
            break;
        case 1:
            vm::printFormatted(console, t, {in.value(), in.value()});
            break;
        case 2:
            vm::printFormatted(console, t, {in.value(), in.value(), in.value()});
            break;
        default:
            vm::printFormatted(console, t, {in.value(), in.value(), in.value(), in.value()});
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietDevices devices;
    vm::Console console;
    vm::setUpConsole(console, devices);
    Input in{data, size};

    while (!in.done()) {
        const vm::Console before = console;
        const char* op = "?";
        bool fatal = false;
        bool endsRow = false;
        // Stays empty for operations whose written text is not modelled, which turns off the
        // last-character and cursor checks below.
        std::string text;
        try {
            switch (in.byte() % 8) {
                case 0: {
                    op = "setCursor";
                    // The rows tried are mostly 0 to 26 and the columns 0 to 82, so both edges and
                    // the values just outside them come up often.
                    const int row = in.argument(27, 0), column = in.argument(83, 0);
                    const bool valid = row >= 1 && row <= 25 && column >= 1 && column <= 80;
                    try {
                        vm::setCursor(console, row, column);
                    } catch (const vm::FatalStop&) {
                        // This inner handler only checks that the refusal was justified, then
                        // rethrows so that the outer one applies the checks common to every fatal
                        // stop.
                        if (valid) fail(op, "refused a cursor in range", console);
                        throw;
                    }
                    if (!valid) fail(op, "took a cursor out of range", console);
                    if (console.row != row || console.column != column)
                        fail(op, "cursor not moved", console);
                    break;
                }
                case 1:
                    op = "setColour";
                    vm::setColour(console, in.argument(18, -1));
                    break;
                case 2: {
                    op = "setColour with background";
                    // Read into a variable first, because the order in which function arguments
                    // are evaluated is not fixed and the same input must always mean the same
                    // colours.
                    const int foreground = in.argument(18, -1);
                    vm::setColour(console, foreground, in.argument(18, -1));
                    break;
                }
                case 3:
                    op = "printText";
                    text = in.text();
                    vm::printText(console, text);
                    break;
                case 4:
                    op = "printLine";
                    text = in.text();
                    vm::printLine(console, text);
                    endsRow = true;
                    break;
                case 5: {
                    op = "printFormatted";
                    const std::string t = in.text();
                    printFormattedWith(console, t, in);
                    endsRow = true;
                    break;
                }
                case 6:
                    op = "clearScreen";
                    vm::clearScreen(console);
                    for (const auto& row : console.grid) {
                        for (const vm::Cell& cell : row) {
                            if (cell.character != ' ' || cell.colour != console.background) {
                                fail(op, "a cell not blank", console);
                            }
                        }
                    }
                    if (console.row != 1 || console.column != 1)
                        fail(op, "cursor not at 1 1", console);
                    break;
                default:
                    op = "endRow";
                    vm::endRow(console);
                    endsRow = true;
                    // From row 24 or 25 the window scrolls: new rows 1 to 23 must equal old rows 2
                    // to 24. From any higher row only the cursor may move.
                    if (before.row >= vm::kWindowRows) {
                        for (int r = 0; r + 1 < vm::kWindowRows; ++r) {
                            if (console.grid[r] != before.grid[r + 1])
                                fail(op, "a row not scrolled up", console);
                        }
                        for (const vm::Cell& cell : console.grid[vm::kWindowRows - 1]) {
                            if (cell.character != ' ')
                                fail(op, "row 24 not blank after scrolling", console);
                        }
                    } else if (console.grid != before.grid) {
                        fail(op, "the grid changed without scrolling", console);
                    }
                    break;
            }
        } catch (const vm::FatalStop& stop) {
            if (stop.message != "Illegal function call")
                fail(op, "an unexpected fatal stop", console);
            fatal = true;
        }
        checkRanges(op, console);

        if (fatal) {
            // A refusal must come before any change to the cursor or colours. The checks after
            // this block describe completed operations, so they are skipped.
            if (console.row != before.row || console.column != before.column ||
                console.foreground != before.foreground ||
                console.background != before.background) {
                fail(op, "a refused operation changed the cursor or the colours", console);
            }
            continue;
        }
        // Row 25 is never scrolled: only a text started on it can change it, from its column on.
        const bool clears = op[0] == 'c';
        if (!clears) {
            // Counts the cells of row 25 that must be unchanged: all 80 if the cursor was
            // elsewhere, otherwise those left of it. A start at column 11 protects the first 10.
            const int from = before.row == vm::kRows ? before.column - 1 : vm::kColumns;
            for (int col = 0; col < from && col < vm::kColumns; ++col) {
                if (console.grid[vm::kRows - 1][col] != before.grid[vm::kRows - 1][col]) {
                    fail(op, "row 25 changed", console);
                }
            }
        }
        if (endsRow && (console.column != 1 || console.row > vm::kWindowRows)) {
            fail(op, "the row did not end at column 1 of a window row", console);
        }
        // The model counts one cell per byte, which a tab would break. A text of at least one
        // character also leaves the model's column at 2 or more, so column - 2 below is a valid
        // index.
        if (!text.empty() && text.find('\t') == std::string::npos) {
            int row = before.row, column = before.column;
            modelWrite(text.size(), row, column);
            // The row end of printLine scrolls a text that ended on row 24 up to row 23.
            const int lastRow = endsRow && row == vm::kWindowRows ? row - 1 : row;
            // The model's column is one past the last character and the grid counts from 0: "AB"
            // written at row 5, column 10 leaves column 12, and the B is in grid[4][10].
            const vm::Cell last = console.grid[lastRow - 1][column - 2];
            if (last.character != static_cast<std::uint8_t>(text.back()) ||
                last.colour != console.foreground) {
                fail(op, "the text's last character is not where the writing rule puts it",
                     console);
            }
            // Done after the last character is looked up, because the row end resets the column
            // that the lookup needs.
            if (endsRow) modelEndRow(row, column);
            if (console.row != row || console.column != column) {
                fail(op, "the cursor is not where the writing rule puts it", console);
            }
        }
    }
    return 0;
}
