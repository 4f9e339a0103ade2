// The CursesTerminal class: set-up, the screen shown, key polls and waits, bell and hold.
#include "devices/terminal/terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "device_interface/device_pace.h"
#include "devices/signals/signals.h"
#include "devices/signals/terminal_stop.h"
#include "devices/terminal/key_wait.h"
#include "devices/terminal/screen_codes.h"
#include "devices/terminal/terminal_codes.h"
#include "devices/terminal/terminal_setup.h"
#include "devices/terminal/terminfo.h"

namespace vm {

namespace {

constexpr int kSendWaitMs = 100;    // a terminal that takes no output is waited for this long,
constexpr int kMostSendWaits = 10;  // this many times in a row, before the update is given up
// How long the end waits for a terminal that takes no output: after a signal, and otherwise; and
// for one that takes it, however slowly.
constexpr int kStalledAfterSignalMs = 60;
constexpr int kStalledMs = 1000;
constexpr int kMostEndMs = 5000;

// Sends bytes at the end, however long the terminal takes them: what bounds the end is the
// timer's look at the terminal (boundTheEnd), whose ticks interrupt the writes on the way.
void sendAtEnd(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return;
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        poll(&out, 1, kSendWaitMs);
    }
}

// The sequences the terminal's description lists for keys, with the library's codes of the keys.
std::vector<KeyString> listedKeys() {
    static constexpr struct {
        const char* name;
        int code;
    } kKeys[] = {
        {"khome", KEY_HOME},    {"kcuu1", KEY_UP},   {"kpp", KEY_PPAGE},      {"kcub1", KEY_LEFT},
        {"kcuf1", KEY_RIGHT},   {"kend", KEY_END},   {"kcud1", KEY_DOWN},     {"knp", KEY_NPAGE},
        {"kich1", KEY_IC},      {"kdch1", KEY_DC},   {"ka1", KEY_A1},         {"ka3", KEY_A3},
        {"kb2", KEY_B2},        {"kc1", KEY_C1},     {"kc3", KEY_C3},         {"kent", KEY_ENTER},
        {"kbs", KEY_BACKSPACE}, {"kcbt", KEY_BTAB},  {"kmous", KEY_MOUSE},    {"kLFT", KEY_SLEFT},
        {"kRIT", KEY_SRIGHT},   {"kHOM", KEY_SHOME}, {"kEND", KEY_SEND},      {"kDC", KEY_SDC},
        {"kIC", KEY_SIC},       {"kNXT", KEY_SNEXT}, {"kPRV", KEY_SPREVIOUS}, {"kri", KEY_SR},
        {"kind", KEY_SF},
    };
    std::vector<KeyString> keys;
    for (const auto& key : kKeys) keys.push_back({terminfoText(key.name), key.code});
    for (int n = 1; n <= 63; ++n) {
        const std::string name = "kf" + std::to_string(n);
        keys.push_back({terminfoText(name.c_str()), KEY_F(n)});
    }
    return keys;
}

}  // namespace

CursesTerminal::CursesTerminal() {
    checkTerminalType();
    takeLocaleCharacterSet();

    modeKnown_ = tcgetattr(STDIN_FILENO, &found_) == 0;
    // From here on a deadly signal puts the terminal back: its mode, and whatever of the program's
    // settings has reached it by then, which the description's strings undo.
    lookAtSize();
    codes_ = screenCodesOfTerminal(0);
    colours_ = coloursOfTerminal();
    armRescue();
    releaseTerminalType();
    screen_ = startTerminalLibrary();
    if (screen_ == nullptr) {
        disarmTerminalRescue();
        throw TerminalRefusal{terminalRefusal(std::getenv("TERM"))};
    }
    set_term(screen_);
    // cbreak, not raw: Ctrl-C stays a signal and never reaches the program as a key.
    cbreak();
    flowControlOff();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    curs_set(0);
    // Sends what the library still holds back of the set-up (an attribute reset among it), so
    // that it cannot reach the terminal later, in the middle of the screen's own updates.
    delay_output(0);

    codes_ = screenCodesOfTerminal(colours_);
    codes_.glyphs = localeGlyphEncoding();
    // The mouse key that the description lists is the start of a report with parameters, or of
    // one of three bytes.
    keys_ = KeySource{
        KeyReader(listedKeys(), codes_.glyphs.utf8, kEscapeDelayMs),
        terminfoText("kmous").ends_with("<") ? MouseReport::parameters : MouseReport::threeBytes};
    // The keypad sends the sequences its description lists; the library has set a scroll region
    // of its own 25 rows, and the window's whole height is set again.
    keypadOn_ = terminfoText("smkx");
    send(keypadOn_ + wholeWindowScrolls());
    wrapLibraryStop(stopReset());
}

int CursesTerminal::coloursOfTerminal() {
    // The colours are set with the terminal's own strings, foreground and background apart.
    const int terminalColours = terminfoNumber("colors");
    if (terminfoText("setaf", 0).empty() || terminfoText("setab", 0).empty()) return 0;
    return terminalColours >= 16 ? 16 : (terminalColours >= 8 ? 8 : 0);
}

std::string CursesTerminal::wholeWindowScrolls() const {
    return terminfoText("csr", 0, rows_ - 1);
}

std::string CursesTerminal::attributesOff() const {
    return codes_.reset + (colours_ > 0 ? terminfoText("op") : std::string{});
}

std::string CursesTerminal::stopReset() const {
    return attributesOff() + terminfoText("rmkx") + wholeWindowScrolls();
}

void CursesTerminal::armRescue() {
    if (!modeKnown_) return;
    // The scroll region homes the cursor: without a screen of its own to go back to, the terminal
    // is sent to its last row, where the shell goes on.
    armTerminalRescue(found_, attributesOff() + wholeWindowScrolls() +
                                  codes_.cursorTo(rows_ - 1, 0) + terminfoText("cnorm") +
                                  terminfoText("rmkx") + terminfoText("smam") +
                                  terminfoText("rmcup"));
}

CursesTerminal::~CursesTerminal() { restore(false); }

bool CursesTerminal::send(const std::string& bytes) {
    std::size_t sent = 0;
    int waits = 0;  // waits in a row for a terminal that takes nothing
    while (sent < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            waits = 0;
            continue;
        }
        if (pendingEndSignal() != 0) return false;
        if (n < 0 && errno == EINTR) continue;
        // The terminal takes nothing for now (its output is full, or it was left non-blocking by
        // another program on it): it is given a while to take more.
        const bool full = n == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
        if (!full || waits == kMostSendWaits) return false;
        ++waits;
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        poll(&out, 1, kSendWaitMs);
    }
    return true;
}

bool CursesTerminal::lookAtSize() {
    const WindowSize size = windowSize();
    if (size.rows == rows_ && size.columns == columns_) return false;
    rows_ = size.rows;
    columns_ = size.columns;
    return true;
}

void CursesTerminal::repaint() {
    // The terminal may have moved its old content about while resizing, or been cleared. Its
    // scroll region is set to the whole window again: a resize may have cut it.
    if (lookAtSize()) {
        armRescue();
        changeLibraryStopReset(stopReset());
    }
    picture_ = pictureOf(shown_, rows_, columns_, colours_, codes_.glyphs);
    pictureKnown_ = send(wholeWindowScrolls() + repaintBytes(picture_, codes_, state_));
}

void CursesTerminal::repaintIfMoved() {
    const bool resumed = resumedAfterStop();
    // The library set the terminal up again without the keypad's mode, which it never set, and
    // with a scroll region of its own 25 rows.
    if (resumed) send(keypadOn_ + wholeWindowScrolls());
    const bool resized = resizedSinceLastLook();
    if ((resized || resumed) && drawnOnce_) repaint();
}

void CursesTerminal::show(const Grid& grid) {
    if (screen_ == nullptr) return;
    repaintIfMoved();
    if (!drawnOnce_ || !pictureKnown_) {
        // The first screen, or one after an update that did not reach the terminal in full.
        shown_ = grid;
        drawnOnce_ = true;
        repaint();
        return;
    }
    if (grid == shown_) return;
    shown_ = grid;
    Picture next = pictureOf(shown_, picture_.rows, picture_.columns, colours_, codes_.glyphs);
    pictureKnown_ = send(updateBytes(picture_, next, codes_, state_));
    picture_ = std::move(next);
}

std::string CursesTerminal::keyBefore(MonotonicClock::time_point deadline) {
    const auto look = [this] { lookAtSignals(); };
    if (!inputEnded_) {
        std::string key;
        const Read read = awaitKey(
            keys_, deadline, key, [this] { repaint(); }, look);
        if (read == Read::key) return key;
        if (read == Read::hungUp) {
            // A terminal gone without its hangup signal ends the program as that signal does.
            endAsByHangup();
            checkEndSignal();
        }
        inputEnded_ = read == Read::ended;
    }
    // Without a keyboard a wait still takes its time, so that a loop of polls does not spin.
    if (inputEnded_) sleepUntil(deadline, look);
    return "";
}

std::string CursesTerminal::pollKey() {
    checkEndSignal();
    if (screen_ == nullptr) return "";
    if (!pending_.empty()) return std::exchange(pending_, std::string());
    return keyBefore(MonotonicClock::now() + kPollTime);
}

long CursesTerminal::idlePolls(long most) {
    checkEndSignal();
    if (screen_ == nullptr) return most;
    if (!pending_.empty()) return 0;
    const MonotonicClock::time_point start = MonotonicClock::now();
    pending_ = keyBefore(most > kDayOfPolls ? MonotonicClock::time_point::max()
                                            : start + most * kPollTime);
    if (pending_.empty()) return most;
    // The key is taken by the next poll; the polls before it passed without one.
    return std::min(most, static_cast<long>((MonotonicClock::now() - start) / kPollTime));
}

void CursesTerminal::bell() {
    checkEndSignal();
    if (screen_ == nullptr) return;
    // Sent as the screen's updates are, not by the library, whose write waits on through an
    // ending signal for a terminal that takes no output; a terminal without a bell flashes.
    const std::string ring = terminfoText("bel");
    send(ring.empty() ? terminfoText("flash") : ring);
}

void CursesTerminal::holdScreen(int milliseconds) {
    checkEndSignal();
    if (screen_ == nullptr) return;
    sleepUntil(MonotonicClock::now() + std::chrono::milliseconds(milliseconds),
               [this] { lookAtSignals(); });
}

void CursesTerminal::awaitKeyAfterFatal() {
    checkEndSignal();
    if (screen_ == nullptr) return;
    const auto look = [this] { lookAtSignals(); };
    sleepUntil(MonotonicClock::now() + kFatalPause, look);
    tcflush(STDIN_FILENO, TCIFLUSH);
    keys_.reader.clear();
    pending_.clear();
    if (inputEnded_) return;
    // A terminal gone ends the wait as the end of input does: the fatal stop's status stands.
    std::string key;
    awaitKey(
        keys_, MonotonicClock::time_point::max(), key, [this] { repaint(); }, look);
}

void CursesTerminal::lookAtSignals() {
    checkEndSignal();
    repaintIfMoved();
}

void CursesTerminal::restore(bool keepScreen) {
    if (screen_ == nullptr) return;
    // A terminal that takes no output holds the end up only a while; after a signal, or on one,
    // hardly at all.
    boundTheEnd(pendingEndSignal() != 0 ? kStalledAfterSignalMs : kStalledMs, kMostEndMs);
    unwrapLibraryStop();
    // The whole window scrolls again; the library never learnt the colour in use, so it is turned
    // off here; the last row is blanked in the terminal's own colours, where the library's
    // leaving puts the cursor.
    lookAtSize();
    const std::string lastRow = codes_.cursorTo(rows_ - 1, 0);
    sendAtEnd(wholeWindowScrolls() + lastRow + attributesOff() + codes_.clearToEnd +
              terminfoText("cnorm") + terminfoText("rmkx"));
    endwin();
    // The library leaves the cursor on the last row it knows of, which is the description's and
    // not the window's: without a screen of its own to go back to, the terminal is told again.
    if (terminfoText("rmcup").empty()) sendAtEnd(lastRow);
    disarmTerminalRescue();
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
            if (colours_ > 0) on += terminfoText("setaf", style.foreground) + codes_.background;
        }
        // The kept rows stay on black across the screen's width; on a terminal of just that
        // width which wraps at once, its last column is left out, or the line feed after it
        // would leave an empty row.
        KeptBackground background;
        if (colours_ > 0) {
            background.black = codes_.background;
            background.width = std::min(columns_, kColumns);
            if (columns_ <= kColumns && codes_.autoMargins && !codes_.newlineGlitch)
                --background.width;
        }
        std::string text = screenDump(shown_, colourOn, reset, codes_.glyphs, background);
        std::fflush(stdout);
        sendAtEnd(text);
    }
    delscreen(screen_);
    screen_ = nullptr;
    endIsDone();
}

}  // namespace vm
