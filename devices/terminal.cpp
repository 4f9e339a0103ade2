#include "devices/terminal.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>
#include <vector>

#include "devices/signals.h"
#include "devices/terminal_codes.h"
#include "devices/terminfo.h"

namespace vm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollWaitMs = 10;       // longest wait of a key poll: about 100 polls a second
constexpr Clock::duration kPollTime = std::chrono::milliseconds(kPollWaitMs);
constexpr long kLongestIdlePolls = 8'640'000;  // a day of polls; beyond, the wait has no end
constexpr int kEscapeDelayMs = 25;    // an Escape alone, told apart from an escape sequence
// Pause before the fatal stop's wait, so that a key typed on the way out is not the answer.
constexpr Clock::duration kFatalPause = std::chrono::milliseconds(500);
constexpr int kSendWaitMs = 100;      // a terminal that takes no output is waited for this long,
constexpr int kMostSendWaits = 10;    // this many times in a row, before the update is given up

int elapsedMs(Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Takes the character set from the locale. The C and POSIX locales name none: there the glyphs
// go out in UTF-8, which nearly every terminal speaks, and the keys are read in it too.
void takeLocaleCharacterSet() {
    std::setlocale(LC_ALL, "");
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// The terminal type as the refusal names it: its printable ASCII as it is, any other byte as "?",
// so that nothing from the environment reaches the terminal raw.
std::string shownTerminalType(const char* type) {
    std::string shown;
    for (const char* c = type; c != nullptr && *c != '\0'; ++c) {
        shown += (*c >= 0x20 && *c < 0x7F) ? *c : '?';
    }
    return shown;
}

// Refuses, before the terminal's mode is touched, a terminal type that terminfo does not know or
// that cannot move the cursor to a cell or clear the screen: the program could not draw on it.
void checkTerminalType() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0' || !terminalTypeCanDraw(type)) {
        throw std::runtime_error("questo tipo di terminale non si puo' usare (TERM=" +
                                 shownTerminalType(type) + ")");
    }
}

// Ctrl-S and Ctrl-Q reach the program as keys instead of stopping and starting the output. The
// terminal library keeps the mode it finds now for the program's mode, which it sets again after
// a stop; the mode it found at the start is the one it gives back at the end.
void flowControlOff() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) def_prog_mode();
}

// How a key read went: a key, nothing within the time, or the keyboard has gone.
enum class Read { key, none, closed };

// Ctrl-Z. The terminal library's own handler gives the terminal back, stops the program and, once
// it goes on, sets the terminal up again and clears the screen; it knows nothing of the colour
// in use, so the wrapper turns the colour off first, and notes that the screen must be drawn
// again.
struct sigaction libraryStop {};            // the library's handler, called by the wrapper
bool stopWrapped = false;                   // whether the wrapper is in place
char stopReset[128];                        // the bytes that turn every attribute and colour off
std::size_t stopResetLength = 0;
volatile std::sig_atomic_t resumed = 0;     // set once the program goes on after a stop

extern "C" void stopThroughLibrary(int signal, siginfo_t* info, void* context) {
    int savedErrno = errno;
    if (stopResetLength > 0 && write(STDOUT_FILENO, stopReset, stopResetLength) < 0) {
        // Nothing to be done: the terminal is going away.
    }
    if ((libraryStop.sa_flags & SA_SIGINFO) != 0) {
        libraryStop.sa_sigaction(signal, info, context);
    } else if (libraryStop.sa_handler != SIG_DFL && libraryStop.sa_handler != SIG_IGN) {
        libraryStop.sa_handler(signal);
    }
    resumed = 1;
    errno = savedErrno;
}

void wrapLibraryStop(const std::string& reset) {
    if (sigaction(SIGTSTP, nullptr, &libraryStop) != 0) return;
    bool libraryHandles = (libraryStop.sa_flags & SA_SIGINFO) != 0 ||
                          (libraryStop.sa_handler != SIG_DFL && libraryStop.sa_handler != SIG_IGN);
    if (!libraryHandles) return;
    stopResetLength = std::min(reset.size(), sizeof stopReset);
    std::memcpy(stopReset, reset.data(), stopResetLength);
    struct sigaction wrapper {};
    wrapper.sa_sigaction = stopThroughLibrary;
    wrapper.sa_mask = libraryStop.sa_mask;
    wrapper.sa_flags = (libraryStop.sa_flags & SA_RESTART) | SA_SIGINFO;
    stopWrapped = sigaction(SIGTSTP, &wrapper, nullptr) == 0;
}

void unwrapLibraryStop() {
    if (!stopWrapped) return;
    sigaction(SIGTSTP, &libraryStop, nullptr);
    stopWrapped = false;
}

// The terminal's control strings, from the terminfo entry the library has started on.
ScreenCodes screenCodesOfTerminal(int colours) {
    ScreenCodes codes;
    codes.cursorTo = [](int row, int column) { return terminfoText("cup", row, column); };
    codes.toColumn = [](int column) { return terminfoText("hpa", column); };
    codes.toRow = [](int row) { return terminfoText("vpa", row); };
    codes.right = [](int count) { return terminfoText("cuf", count); };
    codes.left = [](int count) { return terminfoText("cub", count); };
    codes.home = terminfoText("home");
    codes.carriageReturn = terminfoText("cr");
    codes.right1 = terminfoText("cuf1");
    codes.left1 = terminfoText("cub1");
    codes.reset = terminfoText("sgr0");
    codes.bold = terminfoText("bold");
    codes.reverse = terminfoText("rev");
    if (colours > 0) {
        codes.background = terminfoText("setab", 0);
        for (int colour = 0; colour < colours; ++colour) {
            codes.foreground[static_cast<std::size_t>(colour)] = terminfoText("setaf", colour);
        }
    }
    codes.clear = terminfoText("clear");
    codes.clearToEnd = terminfoText("el");
    codes.marginsOff = terminfoText("rmam");
    codes.marginsOn = terminfoText("smam");
    codes.autoMargins = terminfoFlag("am");
    codes.newlineGlitch = terminfoFlag("xenl");
    codes.erasesToBlack = colours == 0 || terminfoFlag("bce");
    return codes;
}

}  // namespace

CursesTerminal::CursesTerminal() {
    checkTerminalType();
    takeLocaleCharacterSet();

    termios found{};
    const bool modeKnown = tcgetattr(STDIN_FILENO, &found) == 0;
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw std::runtime_error("questo tipo di terminale non si puo' usare");
    set_term(screen_);
    set_escdelay(kEscapeDelayMs);
    // cbreak, not raw: Ctrl-C stays a signal and never reaches the program as a key.
    cbreak();
    flowControlOff();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Keys are read through a pad: reading a key refreshes the window it is read through, unless
    // that is a pad, and nothing else here ever asks the library to draw.
    keys_ = newpad(1, 1);
    if (keys_ == nullptr) {
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        throw std::runtime_error("questo tipo di terminale non si puo' usare");
    }
    keypad(keys_, TRUE);
    // The mouse key that the description lists is the start of a report with parameters, or of
    // one of three bytes.
    mouse_ = terminfoText("kmous").ends_with("<") ? MouseReport::parameters : MouseReport::threeBytes;
    curs_set(0);
    // Sends what the library still holds back of the set-up (an attribute reset among it), so
    // that it cannot reach the terminal later, in the middle of the screen's own updates.
    delay_output(0);

    // The colours are set with the terminal's own strings, foreground and background apart.
    int terminalColours = terminfoNumber("colors");
    if (!terminfoText("setaf", 0).empty() && !terminfoText("setab", 0).empty()) {
        colours_ = terminalColours >= 16 ? 16 : (terminalColours >= 8 ? 8 : 0);
    }
    codes_ = screenCodesOfTerminal(colours_);
    codes_.glyphs = localeGlyphEncoding();
    std::string reset = codes_.reset + (colours_ > 0 ? terminfoText("op") : std::string{});
    wrapLibraryStop(reset);
    if (modeKnown) {
        armTerminalRescue(found, reset + terminfoText("cnorm") + terminfoText("rmkx") +
                                     terminfoText("smam") + terminfoText("rmcup"));
    }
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

void CursesTerminal::repaint() {
    // The terminal may have moved its old content about while resizing, or been cleared.
    picture_ = pictureOf(shown_, LINES, COLS, colours_, codes_.glyphs);
    pictureKnown_ = send(repaintBytes(picture_, codes_, state_));
}

void CursesTerminal::repaintIfResumed() {
    if (resumed == 0) return;
    resumed = 0;
    if (drawnOnce_) repaint();
}

void CursesTerminal::show(const Grid& grid) {
    if (screen_ == nullptr) return;
    repaintIfResumed();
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

namespace {

// Where keys are read: the window, and the form of the terminal's mouse reports.
struct KeySource {
    WINDOW* window;
    MouseReport mouse;
};

// The rest of a key press, read within waitMs: a resize on the way redraws the screen through
// redraw and is no part of it.
template <typename Redraw>
KeyRead readMore(WINDOW* keys, int waitMs, Redraw redraw) {
    for (;;) {
        wtimeout(keys, waitMs);
        wint_t code = 0;
        const int kind = wget_wch(keys, &code);
        if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
            redraw();
            continue;
        }
        if (kind == KEY_CODE_YES) return {KeyRead::Kind::keyCode, static_cast<int>(code)};
        if (kind == OK) return {KeyRead::Kind::character, static_cast<int>(code)};
        return {};
    }
}

// One key press from the terminal library, begun within timeoutMs and read to its end; a resize
// redraws the screen through redraw and counts as no key.
template <typename Redraw>
Read readOneKey(const KeySource& source, int timeoutMs, std::string& key, Redraw redraw) {
    WINDOW* keys = source.window;
    wtimeout(keys, timeoutMs);
    Clock::time_point start = Clock::now();
    wint_t code = 0;
    errno = 0;
    int kind = wget_wch(keys, &code);
    if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
        // The library has taken the new size (LINES, COLS) without drawing anything.
        redraw();
        return Read::none;
    }
    if (kind == KEY_CODE_YES || kind == OK) {
        const KeyRead first{kind == KEY_CODE_YES ? KeyRead::Kind::keyCode : KeyRead::Kind::character,
                            static_cast<int>(code)};
        key = decodeKeyPress(
            first, [keys, &redraw](int waitMs) { return readMore(keys, waitMs, redraw); },
            [](const KeyRead& read) {
                if (read.kind == KeyRead::Kind::keyCode) {
                    ungetch(read.code);
                } else {
                    unget_wch(static_cast<wchar_t>(read.code));
                }
            },
            source.mouse, kEscapeDelayMs);
        return Read::key;
    }
    // Nothing came. Before the time was up and not because of a signal, the input has ended
    // (the terminal has hung up or gives errors): waiting again would fail at once again.
    if (errno == EINTR || pendingEndSignal() != 0) return Read::none;
    if (timeoutMs < 0 || elapsedMs(start) + 1 < timeoutMs) return Read::closed;
    return Read::none;
}

timespec timespecOf(Clock::duration length) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(length - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

// Sleeps in the kernel until input comes or the deadline passes (Clock::time_point::max() for
// none), then reads the key if one came. look() runs before every sleep and after every
// wake-up, with the signals that end a wait held back until the sleep lets them through: it
// raises SignalEnd after an ending signal and repaints after a stop.
template <typename Redraw, typename Look>
Read awaitKey(const KeySource& keys, Clock::time_point deadline, std::string& key, Redraw redraw,
              Look look) {
    for (;;) {
        {
            SignalsHeld held;
            look();
            // What the library holds already (the rest of an escape sequence), or a resize.
            if (readOneKey(keys, 0, key, redraw) == Read::key) return Read::key;
            timespec timeout{};
            timespec* limit = nullptr;
            if (deadline != Clock::time_point::max()) {
                const Clock::duration left = deadline - Clock::now();
                if (left <= Clock::duration::zero()) return Read::none;
                timeout = timespecOf(left);
                limit = &timeout;
            }
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (ppoll(&input, 1, limit, &held.open()) <= 0) continue;  // a signal, or the time
        }
        // Input has come: read as a poll reads, which tells a keyboard that has gone from a key.
        const Read read = readOneKey(keys, kPollWaitMs, key, redraw);
        if (read != Read::none) return read;
    }
}

// Sleeps until the deadline; look() as for awaitKey.
template <typename Look>
void sleepUntil(Clock::time_point deadline, Look look) {
    for (;;) {
        SignalsHeld held;
        look();
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return;
        const timespec timeout = timespecOf(left);
        ppoll(nullptr, 0, &timeout, &held.open());
    }
}

}  // namespace

std::string CursesTerminal::keyBefore(Clock::time_point deadline) {
    const auto look = [this] { lookAtSignals(); };
    if (!inputEnded_) {
        std::string key;
        const Read read = awaitKey({keys_, mouse_}, deadline, key, [this] { repaint(); }, look);
        if (read == Read::key) return key;
        inputEnded_ = read == Read::closed;
    }
    // Without a keyboard a wait still takes its time, so that a loop of polls does not spin.
    if (inputEnded_) sleepUntil(deadline, look);
    return "";
}

std::string CursesTerminal::pollKey() {
    checkEndSignal();
    if (screen_ == nullptr) return "";
    if (!pending_.empty()) return std::exchange(pending_, std::string());
    return keyBefore(Clock::now() + kPollTime);
}

long CursesTerminal::idlePolls(long most) {
    checkEndSignal();
    if (screen_ == nullptr) return most;
    if (!pending_.empty()) return 0;
    const Clock::time_point start = Clock::now();
    pending_ = keyBefore(most > kLongestIdlePolls ? Clock::time_point::max() : start + most * kPollTime);
    if (pending_.empty()) return most;
    // The key is taken by the next poll; the polls before it passed without one.
    return std::min(most, static_cast<long>((Clock::now() - start) / kPollTime));
}

void CursesTerminal::bell() {
    checkEndSignal();
    if (screen_ != nullptr) beep();
}

void CursesTerminal::holdScreen(int milliseconds) {
    checkEndSignal();
    if (screen_ == nullptr) return;
    sleepUntil(Clock::now() + std::chrono::milliseconds(milliseconds), [this] { lookAtSignals(); });
}

void CursesTerminal::awaitKeyAfterFatal() {
    checkEndSignal();
    if (screen_ == nullptr) return;
    const auto look = [this] { lookAtSignals(); };
    sleepUntil(Clock::now() + kFatalPause, look);
    flushinp();
    pending_.clear();
    if (inputEnded_) return;
    std::string key;
    awaitKey({keys_, mouse_}, Clock::time_point::max(), key, [this] { repaint(); }, look);
}

void CursesTerminal::lookAtSignals() {
    checkEndSignal();
    repaintIfResumed();
}

void CursesTerminal::restore(bool keepScreen) {
    if (screen_ == nullptr) return;
    unwrapLibraryStop();
    // The library never learnt the colour in use, so it is turned off here; the last row is
    // blanked in the terminal's own colours, where the library's leaving puts the cursor.
    std::string leave = codes_.cursorTo(std::max(LINES, 1) - 1, 0) + codes_.reset;
    if (colours_ > 0) leave += terminfoText("op");
    leave += codes_.clearToEnd + terminfoText("cnorm");
    send(leave);
    delwin(keys_);
    keys_ = nullptr;
    endwin();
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
            if (colours_ > 0) on += terminfoText("setaf", style.foreground);
        }
        std::string text = screenDump(shown_, colourOn, reset, codes_.glyphs);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    delscreen(screen_);
    screen_ = nullptr;
}

}  // namespace vm
