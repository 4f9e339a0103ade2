// Reading control strings from the terminfo entry of the terminal in use.
#include "devices/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace vm {

namespace {

std::string* expansionTarget = nullptr;  // where tputs's bytes go during expand

int appendByte(int byte) {
    expansionTarget->push_back(static_cast<char>(byte));
    return byte;
}

std::string expand(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    expansionTarget = &out;
    tputs(text, 1, appendByte);
    expansionTarget = nullptr;
    return out;
}

// tigetstr's answer names a string only when it is neither null nor (char*)-1.
const char* capability(const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return nullptr;
    return text;
}

}  // namespace

std::string terminfoText(const char* name) { return expand(capability(name)); }

std::string terminfoText(const char* name, int parameter) {
    const char* text = capability(name);
    return text == nullptr ? std::string{} : expand(tiparm(text, parameter));
}

std::string terminfoText(const char* name, int first, int second) {
    const char* text = capability(name);
    return text == nullptr ? std::string{} : expand(tiparm(text, first, second));
}

bool loadTerminalType(const char* type) {
    int failure = 0;
    // setupterm reads the terminal's modes to keep them, and changes none.
    if (setupterm(type, STDOUT_FILENO, &failure) != OK) return false;
    const bool canDraw = capability("cup") != nullptr && capability("clear") != nullptr;
    if (!canDraw) releaseTerminalType();
    return canDraw;
}

void releaseTerminalType() {
    // Letting the description in use go leaves none in use.
    if (cur_term != nullptr) del_curterm(cur_term);
}

int terminfoNumber(const char* name) {
    int number = tigetnum(name);
    return number < 0 ? -1 : number;  // -2 names no numeric capability, -1 an absent one
}

bool terminfoFlag(const char* name) { return tigetflag(name) > 0; }

}  // namespace vm
