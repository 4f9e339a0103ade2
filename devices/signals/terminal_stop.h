// Ctrl-Z while the terminal library holds the terminal. The library's own handler gives the
// terminal back, stops the program and, once it goes on, sets the terminal up again and clears
// the screen; it knows nothing of the colour in use, so a wrapper around it turns the colour off
// first, and notes that the screen must be drawn again.
#pragma once

#include <string>

namespace vm {

// Puts the wrapper around the library's handler of SIGTSTP, if it has one; `reset` is the bytes
// that turn every attribute and colour off and give the terminal back its whole window to
// scroll (at most 128 are kept).
void wrapLibraryStop(const std::string& reset);
// Changes those bytes (the window's size is in them), with the stop held back meanwhile.
void changeLibraryStopReset(const std::string& reset);
// Puts the library's handler back.
void unwrapLibraryStop();
// Whether the program has gone on after a stop since the last call: the screen is then blank.
bool resumedAfterStop();

}  // namespace vm
