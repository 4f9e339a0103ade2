// The locale and terminal-type checks, and the flow control switched off for the program.
#include "devices/terminal/terminal_setup.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "charset/terminal_text.h"
#include "device_interface/devices.h"
#include "devices/terminal/terminfo.h"

namespace vm {

void takeLocaleCharacterSet() {
    // A call that fails changes nothing and leaves the "C" a program starts with, so the query
    // below sends an unusable locale to the same fallback as an unset one.
    std::setlocale(LC_ALL, "");
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) {
        // Only the character type category is replaced; the others keep what the first call left.
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

std::string terminalRefusal(const char* type) {
    return "questo tipo di terminale non si pu\u00f2 usare (TERM=" +
           safeText(type == nullptr ? "" : type, UnsafeByte::asQuestionMark) + ")";
}

void checkTerminalType() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0' || !loadTerminalType(type)) {
        throw TerminalRefusal{terminalRefusal(type)};
    }
}

namespace {

// A positive number from the environment, or 0.
int environmentNumber(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && number > 0 && number <= 0xFFFF ? static_cast<int>(number)
                                                                         : 0;
}

// An environment variable set for a while, and then put back as it was.
class EnvironmentFor {
public:
    EnvironmentFor(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        setenv(name, value, 1);
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;
    ~EnvironmentFor() {
        if (was_) {
            setenv(name_, was_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> was_;
};

}  // namespace

WindowSize windowSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        return {size.ws_row, size.ws_col};
    }
    const int rows = environmentNumber("LINES");
    const int columns = environmentNumber("COLUMNS");
    return {rows > 0 ? rows : kRows, columns > 0 ? columns : kColumns};
}

screen* startTerminalLibrary() {
    // The library's size comes from LINES and COLUMNS when it is told to look at them, before the
    // window's and the description's; they are set for its start alone.
    const EnvironmentFor lines("LINES", std::to_string(kRows).c_str());
    const EnvironmentFor columns("COLUMNS", std::to_string(kColumns).c_str());
    use_env(TRUE);
    use_tioctl(FALSE);
    return newterm(nullptr, stdout, stdin);
}

void flowControlOff() {
    termios mode{};
    // Input that is not a terminal fails here, and nothing is changed.
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    // def_prog_mode records the terminal's current mode, so it has to come after the change has
    // succeeded.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) def_prog_mode();
}

}  // namespace vm
