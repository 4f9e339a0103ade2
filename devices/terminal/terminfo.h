// Control strings from the terminfo entry of the terminal the library has started on, ready to
// send: any padding worked out. Kept apart because the terminfo header names its capabilities
// with macros (bell, lines, columns, ...) that would clash with ordinary code.
#pragma once

#include <string>

namespace vm {

// The capability without parameters ("sgr0", "bold"), or "" when the terminal has none.
std::string terminfoText(const char* name);
// The capability applied to one number ("setaf" with a colour), or "" when the terminal has none.
std::string terminfoText(const char* name, int parameter);
// The capability applied to two numbers ("cup" with a row and a column, from 0).
std::string terminfoText(const char* name, int first, int second);
// Reads the description of the terminal type, which the functions here then read until the
// terminal library starts (which reads its own) or releaseTerminalType. Returns whether terminfo
// knows the type and it can move the cursor to a cell and clear the screen; when it cannot, the
// description is let go again. The terminal is not touched.
bool loadTerminalType(const char* type);
void releaseTerminalType();

// A numeric capability ("colors"), or -1 when the terminal has none.
int terminfoNumber(const char* name);
// Whether the terminal has a boolean capability ("am", "bce").
bool terminfoFlag(const char* name);

}  // namespace vm
