// The real terminal: the grid drawn in the 16 PC colours on black with its code page 437 glyphs,
// the keyboard read as key-poll texts, and the bell. The terminal library (ncursesw) sets the
// terminal up and gives it back, and reads the keys; the screen is drawn here, straight from
// the terminfo control strings, so that the terminal's colour and cursor carry over from one
// update to the next, and the keys are read from the keyboard's bytes here too. The library is
// given a screen of 25 x 80, never the window's size nor the description's: only the 80 x 25
// screen takes memory or work, however large the window or whatever its description claims. The
// window's size is its own report. It keeps its own copy of the grid last shown, to redraw the
// screen after a resize and to leave the last screen on the normal terminal when the program
// ends.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>

#include "device_interface/devices.h"
#include "devices/terminal/key_wait.h"
#include "devices/terminal/screen_update.h"
#include "devices/terminal/terminal_codes.h"
#include "devices/terminal/terminal_setup.h"

struct screen;

namespace vm {

class CursesTerminal {
public:
    // Takes over the terminal on standard input and output; throws TerminalRefusal when the
    // program cannot draw on it or the terminal library cannot start on it. The signal handlers
    // must be installed before.
    CursesTerminal();
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;
    ~CursesTerminal();  // restores too

    // Draws the cells that differ from the grid last shown, then sends the changes at once; a
    // show that changes no cell sends nothing.
    void show(const Grid& grid);
    // Waits up to 10 ms for a key and returns it at once; "" when none came. A resize, or
    // Ctrl-L, is no key: the screen is redrawn and the wait goes on. A terminal that hangs up or
    // gives errors ends the program as its hangup signal does (SignalEnd).
    std::string pollKey();
    // Sleeps until a key comes or `most` polls of 10 ms have passed, and returns the polls that
    // passed without one; the key waits for the next pollKey.
    long idlePolls(long most);
    void bell();
    // Sleeps for the milliseconds given, the keys typed meanwhile left waiting.
    void holdScreen(int milliseconds);
    // Pauses, throws away the waiting keys and sleeps until one more key, or the end of input.
    void awaitKeyAfterFatal();

    // Gives the terminal back exactly as it was found; keepScreen writes the last grid to the
    // normal terminal after that. Does nothing the second time.
    void restore(bool keepScreen);

private:
    // Clears the terminal and draws the kept grid on it, at the window's size now.
    void repaint();
    // Takes the window's size now; true when it has changed.
    bool lookAtSize();
    // The colours the terminal's description can show as the program uses them: 16, 8, or 0.
    static int coloursOfTerminal();
    // The bytes that let the whole window scroll, as the terminal had it (the scroll region
    // from the first row to the last); every attribute and colour off; what the stop (Ctrl-Z)
    // sends before it gives the terminal to the shell.
    std::string wholeWindowScrolls() const;
    std::string attributesOff() const;
    std::string stopReset() const;
    // What the signal handlers put back if they end the program: the mode found, and the
    // bytes that undo every setting of the program at the window's size now.
    void armRescue();
    // Sends one update's bytes with one write, waiting a little for a terminal that takes no
    // output for now. Returns false when they could not all be sent: what the terminal shows is
    // then not known.
    bool send(const std::string& bytes);
    // Repaints when the program has come back from a stop (Ctrl-Z), after which the terminal
    // library leaves the screen blank, or when the window has been resized.
    void repaintIfMoved();
    // Raises SignalEnd after an ending signal, and repaints after a stop or a resize.
    void lookAtSignals();
    // The key that comes before the deadline (time_point::max() for none), or "" when none
    // comes; without a keyboard the wait still lasts to the deadline.
    std::string keyBefore(std::chrono::steady_clock::time_point deadline);

    screen* screen_ = nullptr;  // the terminal library's screen; null once restored
    termios found_{};            // the terminal's mode as the program found it, when modeKnown_
    bool modeKnown_ = false;
    KeySource keys_{KeyReader({}, true, kEscapeDelayMs), MouseReport::threeBytes};
    int rows_ = 0;               // the window's size, as last looked at
    int columns_ = 0;            //
    std::string keypadOn_;       // the bytes that make the keypad send its listed sequences
    Grid shown_{};               // the grid as last given to show
    bool drawnOnce_ = false;     // false until the first show has painted the terminal
    int colours_ = 0;            // 16, 8, or 0 when the terminal's colours cannot be used
    ScreenCodes codes_;          // the terminal's control strings
    Picture picture_;            // what the terminal shows, cell by cell, when pictureKnown_
    bool pictureKnown_ = false;  // false after an update that was not sent in full: the next
                                 // show repaints the whole screen
    TerminalState state_;        // the terminal's cursor and pen as the updates left them
    std::string pending_;        // a key that came during idlePolls, for the next pollKey
    bool inputEnded_ = false;    // the keyboard has gone (end of input, or its errors)
};

}  // namespace vm
