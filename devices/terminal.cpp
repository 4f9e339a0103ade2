#include "devices/terminal.h"

#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "devices/signals.h"
#include "devices/terminal_codes.h"
#include "devices/terminfo.h"

namespace vm {

namespace {

constexpr int kPollWaitMs = 10;       // longest wait of a key poll: about 100 polls a second
constexpr int kEscapeDelayMs = 25;    // an Escape alone, told apart from an escape sequence
constexpr int kFatalPauseMs = 500;    // pause before the fatal stop's wait, so a key typed on
                                      // the way out is not taken as the answer
constexpr int kFatalWaitSliceMs = 100;  // the fatal wait looks for a signal this often
constexpr char kTooSmall[] = "Finestra troppo piccola: servono 80x25";

using Clock = std::chrono::steady_clock;

int elapsedMs(Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

bool codesetIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// The colour pair of a PC colour; pair 0 is the terminal's own and is not used.
short pairOf(int pcColour) { return static_cast<short>((pcColour & 15) + 1); }

// How a key read went: a key, nothing within the time, or the keyboard has gone.
enum class Read { key, none, closed };

}  // namespace

CursesTerminal::CursesTerminal() {
    std::setlocale(LC_ALL, "");
    if (!codesetIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
    utf8_ = codesetIsUtf8();

    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw std::runtime_error("questo tipo di terminale non si puo' usare");
    set_term(screen_);
    set_escdelay(kEscapeDelayMs);
    // cbreak, not raw: Ctrl-C stays a signal and never reaches the program as a key.
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    leaveok(stdscr, TRUE);
    curs_set(0);

    if (has_colors() && start_color() == OK && COLOR_PAIRS > 16) {
        colours_ = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
    }
    if (colours_ > 0) {
        for (int pc = 0; pc < 16; ++pc) {
            init_pair(pairOf(pc), cellStyle(pc, colours_).foreground, COLOR_BLACK);
        }
        // The cells beyond the 80 x 25 grid, on a larger terminal, are black too.
        wbkgdset(stdscr, static_cast<chtype>(' ') | COLOR_PAIR(pairOf(7)));
    }
}

CursesTerminal::~CursesTerminal() { restore(false); }

void CursesTerminal::drawRow(int row) {
    bool tooSmall = LINES < kRows || COLS < kColumns;
    if (row >= std::min(kRows, LINES) || (tooSmall && row == LINES - 1)) return;
    int width = std::min(kColumns, COLS);
    cchar_t cells[kColumns];
    for (int column = 0; column < width; ++column) {
        const Cell& cell = shown_[row][column];
        wchar_t glyph[2] = {static_cast<wchar_t>(shownGlyph(cell.character, utf8_)), L'\0'};
        attr_t attributes = A_NORMAL;
        short pair = 0;
        if (colours_ > 0) {
            pair = pairOf(cell.colour);
            if (cellStyle(cell.colour, colours_).bold) attributes = A_BOLD;
        } else if (cellStyle(cell.colour, 8).bold) {
            attributes = A_BOLD;
        }
        setcchar(&cells[column], glyph, attributes, pair, nullptr);
    }
    mvadd_wchnstr(row, 0, cells, width);
}

void CursesTerminal::drawWarning() {
    if (LINES >= kRows && COLS >= kColumns) return;
    if (LINES < 1 || COLS < 1) return;
    std::vector<cchar_t> cells(static_cast<std::size_t>(COLS));
    std::size_t length = std::strlen(kTooSmall);
    short pair = colours_ > 0 ? pairOf(15) : 0;
    for (std::size_t column = 0; column < cells.size(); ++column) {
        wchar_t glyph[2] = {column < length ? static_cast<wchar_t>(kTooSmall[column]) : L' ', L'\0'};
        setcchar(&cells[column], glyph, A_REVERSE, pair, nullptr);
    }
    mvadd_wchnstr(LINES - 1, 0, cells.data(), COLS);
}

void CursesTerminal::redrawAll() {
    werase(stdscr);
    for (int row = 0; row < kRows; ++row) drawRow(row);
    drawWarning();
    // The terminal may have moved its old content about while resizing: paint every cell anew.
    clearok(curscr, TRUE);
    wrefresh(stdscr);
}

void CursesTerminal::show(const Grid& grid, RowSet changedRows) {
    if (screen_ == nullptr) return;
    // Every row is compared, not only the named ones: the comparison costs far less than one
    // cell sent, and a row left unnamed by mistake still reaches the screen.
    (void)changedRows;
    if (!drawnOnce_) {
        // The first show paints the whole terminal, with the warning if it is too small.
        shown_ = grid;
        drawnOnce_ = true;
        redrawAll();
        return;
    }
    bool changed = false;
    for (int row = 0; row < kRows; ++row) {
        if (grid[row] == shown_[row]) continue;
        shown_[row] = grid[row];
        drawRow(row);
        changed = true;
    }
    // The terminal library sends only the cells that differ from what the terminal shows.
    if (changed) wrefresh(stdscr);
}

namespace {

// One key from the terminal library within timeoutMs; a resize redraws the screen through
// redraw and counts as no key.
template <typename Redraw>
Read readOneKey(int timeoutMs, std::string& key, Redraw redraw) {
    wtimeout(stdscr, timeoutMs);
    Clock::time_point start = Clock::now();
    wint_t code = 0;
    errno = 0;
    int kind = wget_wch(stdscr, &code);
    if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
        redraw();
        return Read::none;
    }
    if (kind == KEY_CODE_YES || kind == OK) {
        key = decodeCursesKey(static_cast<int>(code), kind == KEY_CODE_YES);
        return Read::key;
    }
    // Nothing came. Before the time was up and not because of a signal, the input has ended
    // (the terminal has hung up or gives errors): waiting again would fail at once again.
    if (errno == EINTR || pendingEndSignal() != 0) return Read::none;
    if (timeoutMs < 0 || elapsedMs(start) + 1 < timeoutMs) return Read::closed;
    return Read::none;
}

void sleepMs(int ms) {
    // nanosleep, unlike the library's sleeps, returns early when a signal arrives.
    timespec pause{ms / 1000, (ms % 1000) * 1'000'000L};
    nanosleep(&pause, nullptr);
}

}  // namespace

std::string CursesTerminal::pollKey() {
    checkEndSignal();
    if (screen_ == nullptr) return "";
    Clock::time_point start = Clock::now();
    int remaining = kPollWaitMs;
    while (true) {
        std::string key;
        Read read = readOneKey(remaining, key, [this] { redrawAll(); });
        checkEndSignal();
        if (read == Read::key) return key;
        remaining = kPollWaitMs - elapsedMs(start);
        if (remaining <= 0) return "";
        if (read == Read::closed) {
            // Keep the pace of a poll, so that a loop of polls does not spin.
            sleepMs(remaining);
            checkEndSignal();
            return "";
        }
    }
}

void CursesTerminal::bell() {
    checkEndSignal();
    if (screen_ != nullptr) beep();
}

void CursesTerminal::awaitKeyAfterFatal() {
    checkEndSignal();
    if (screen_ == nullptr) return;
    sleepMs(kFatalPauseMs);
    checkEndSignal();
    flushinp();
    while (true) {
        std::string key;
        // Waits in slices rather than for ever, so a signal that arrives just before the wait
        // begins is still seen.
        Read read = readOneKey(kFatalWaitSliceMs, key, [this] { redrawAll(); });
        checkEndSignal();
        if (read != Read::none) return;
    }
}

void CursesTerminal::restore(bool keepScreen) {
    if (screen_ == nullptr) return;
    endwin();
    if (keepScreen) {
        std::array<std::string, 16> colourOn;
        std::string reset = terminfoText("sgr0");
        std::string bold = terminfoText("bold");
        for (int pc = 0; pc < 16; ++pc) {
            CellStyle style = cellStyle(pc, colours_ > 0 ? colours_ : 8);
            std::string& on = colourOn[static_cast<std::size_t>(pc)];
            // With bold standing for the bright colours, each colour first clears the last one.
            if (colours_ < 16) on = reset;
            if (style.bold) on += bold;
            if (colours_ > 0) on += terminfoText("setaf", style.foreground);
        }
        std::string text = screenDump(shown_, colourOn, reset, utf8_);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    delscreen(screen_);
    screen_ = nullptr;
}

}  // namespace vm
