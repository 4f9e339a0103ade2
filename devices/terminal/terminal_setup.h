// What the terminal is checked for and set to before the program draws on it: the locale's
// character set, a terminal type that can draw the screen, and no flow control.
#pragma once

#include <string>

namespace vm {

// Why the program cannot run on this terminal, in Italian: what the program says on standard
// error before it ends.
struct TerminalRefusal {
    std::string reason;
};

// Takes the character set from the locale. The C and POSIX locales name none: there the glyphs
// go out in UTF-8, which nearly every terminal speaks, and the keys are read in it too.
void takeLocaleCharacterSet();

// Refuses, before the terminal's mode is touched, a terminal type that terminfo does not know or
// that cannot move the cursor to a cell or clear the screen: the program could not draw on it.
// Throws TerminalRefusal, whose reason names the type.
void checkTerminalType();

// Ctrl-S and Ctrl-Q reach the program as keys instead of stopping and starting the output. The
// terminal library keeps the mode it finds now for the program's mode, which it sets again after
// a stop; the mode it found at the start is the one it gives back at the end.
void flowControlOff();

}  // namespace vm
