// The locale and terminal-type checks, and the flow control switched off for the program.
#include "devices/terminal/terminal_setup.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset/terminal_text.h"
#include "devices/terminal/terminfo.h"

namespace vm {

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
        throw TerminalRefusal{"questo tipo di terminale non si pu\u00f2 usare (TERM=" +
                              safeText(type == nullptr ? "" : type, UnsafeByte::asQuestionMark) +
                              ")"};
    }
}

void flowControlOff() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) def_prog_mode();
}

}  // namespace vm
