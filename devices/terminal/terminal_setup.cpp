// The locale and terminal-type checks, and the flow control switched off for the program.
#include "devices/terminal/terminal_setup.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "devices/terminal/terminfo.h"

namespace vm {

namespace {

// The terminal type as the refusal names it: its printable ASCII as it is, any other byte as "?",
// so that nothing from the environment reaches the terminal raw.
std::string shownTerminalType(const char* type) {
    std::string shown;
    for (const char* c = type; c != nullptr && *c != '\0'; ++c) {
        shown += (*c >= 0x20 && *c < 0x7F) ? *c : '?';
    }
    return shown;
}

}  // namespace

void takeLocaleCharacterSet() {
    std::setlocale(LC_ALL, "");
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

void checkTerminalType() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0' || !terminalTypeCanDraw(type)) {
        throw std::runtime_error(
            "questo tipo di terminale non si puo' usare (TERM=" + shownTerminalType(type) + ")");
    }
}

void flowControlOff() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) def_prog_mode();
}

}  // namespace vm
