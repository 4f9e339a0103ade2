// What the terminal is checked for and set to before the program draws on it: the locale's
// character set, a terminal type that can draw the screen, the window's size, the terminal
// library started at the program's own size, and no flow control.
#pragma once

#include <string>

struct screen;

namespace vm {

// Why the program cannot run on this terminal, in Italian: what the program says on standard
// error before it ends.
struct TerminalRefusal {
    std::string reason;
};

// Takes the character set from the locale. The C and POSIX locales name none: there the glyphs
// go out in UTF-8, which nearly every terminal speaks, and the keys are read in it too.
void takeLocaleCharacterSet();

// The refusal of a terminal type, in UTF-8, naming the type as TERM gives it ("" when unset),
// its bytes that are not printable shown as "?". Standard error writes it in the locale's
// characters.
std::string terminalRefusal(const char* type);

// Refuses, before the terminal's mode is touched, a terminal type that terminfo does not know or
// that cannot move the cursor to a cell or clear the screen: the program could not draw on it.
// Throws TerminalRefusal with terminalRefusal's text. A type that can draw is left loaded
// (loadTerminalType), so that its strings can be read before the terminal library starts.
void checkTerminalType();

// The window's size: the terminal's own report, else LINES and COLUMNS from the environment,
// else 25 x 80. Never a size from the terminal's description.
struct WindowSize {
    int rows;
    int columns;
};
WindowSize windowSize();

// Starts the terminal library on standard input and output with a screen of 25 x 80 of its own,
// whatever the window's size or the description's: the library keeps a copy of its screen, and
// the program draws only its 25 x 80 grid. Null when the library cannot start there.
::screen* startTerminalLibrary();

// Ctrl-S and Ctrl-Q reach the program as keys instead of stopping and starting the output. The
// terminal library keeps the mode it finds now for the program's mode, which it sets again after
// a stop; the mode it found at the start is the one it gives back at the end.
void flowControlOff();

}  // namespace vm
