// The one interface between the program and the outside world: the screen, the keyboard, the
// bell, the clock and the printer. The real terminal and printer implement it, and so do the
// in-memory devices of the replay runner and the tests.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vm {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// One screen cell: a code page 437 byte and the foreground colour (0 to 15) it was written with.
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t colour = 15;
    bool operator==(const Cell&) const = default;
};

// The whole screen, indexed [row - 1][column - 1].
using Grid = std::array<std::array<Cell, kColumns>, kRows>;

// The clock's reading at a time of day: the hundredths of a second since midnight.
constexpr std::int32_t clockReading(int hour, int minute, int second, int hundredths) {
    return ((hour * 60 + minute) * 60 + second) * 100 + hundredths;
}

// Hundredths of a second in a day: the clock's readings run from 0 to kHundredthsPerDay - 1.
inline constexpr std::int32_t kHundredthsPerDay = clockReading(24, 0, 0, 0);

// Why the printer did not take bytes. Each cause has one name, printerFailureName's, which is
// the cause's name wherever it is written out (the print command's notice is its own text).
enum class PrinterFailure {
    none,         // the bytes were taken
    unavailable,  // no spooler, no default destination, or the destination unknown
    timeout,      // the spooler did not answer in time, or the device is not ready
    outOfPaper,   // the destination reports that its media are empty
    fault,        // the destination reports another error state: stopped, jammed, ...
    permission,   // not authorised, forbidden, or the queue takes no new jobs
    ioError,      // anything else
    cancelled,    // the run's job was cancelled on purpose in the spooler
};

constexpr std::string_view printerFailureName(PrinterFailure failure) {
    switch (failure) {
        case PrinterFailure::none:
            return "";
        case PrinterFailure::unavailable:
            return "Device unavailable";
        case PrinterFailure::timeout:
            return "Device timeout";
        case PrinterFailure::outOfPaper:
            return "Out of paper";
        case PrinterFailure::fault:
            return "Device fault";
        case PrinterFailure::permission:
            return "Permission denied";
        case PrinterFailure::ioError:
            return "Device I/O error";
        case PrinterFailure::cancelled:
            return "Job cancelled";
    }
    return "Device I/O error";
}

// A number of polls that a device never reaches: its clock does not move.
inline constexpr long kNeverPolls = std::numeric_limits<long>::max();

// The key poll is the program's clock: the menu turns, and the title countdown takes its passes,
// one step per poll. A device that waits in real time (the terminal) makes one poll every 10 ms
// when no key comes, telling the polls that have passed from its monotonic clock; one that does
// not wait (the replay) makes them at once and counts every one, made by pollKey or by idlePolls
// alike, for its report. The program keeps no count of its own.
//
// A loop whose screen stays the same for a while does not poll one poll at a time: it asks
// idlePolls for the polls it can make up to the next one after which the screen changes, does
// for each empty poll that passed what it does after any empty poll, and goes on from there.
class Devices {
public:
    virtual ~Devices() = default;

    // Brings the screen up to date with the grid.
    virtual void show(const Grid& grid) = 0;

    // One key poll. Returns the oldest waiting key press as its key-poll text (1 or 2 bytes), or
    // "" when none has come by the end of the poll: a waiting device waits up to one poll's time
    // for a key, and returns one the moment it arrives.
    virtual std::string pollKey() = 0;
    // Empty polls made ahead. Waits until a key is waiting or `most` (1 to kNeverPolls) polls
    // have passed, whichever comes first, and returns the polls that passed without a key: most,
    // or fewer when a key came (0 when one was waiting already), the key then being taken by the
    // next pollKey at once. Takes no key, and counts the polls it returns as made. Returning
    // fewer is always safe (the program takes those and asks again; after 0 it calls pollKey),
    // so a device may cut a wait short for its own reasons.
    virtual long idlePolls(long most) = 0;
    // The polls, each followed by one reading of the clock, until a reading shows the clock at
    // least `hundredths` (1 or more) on from the last reading taken: 1 or more, or kNeverPolls.
    // A clock in real time moves on a hundredth per 10 ms poll; the replay's moves only when read,
    // by its tick (never, with tick 0).
    virtual long pollsUntilClockMoves(std::int32_t hundredths) = 0;

    virtual void bell() = 0;
    // The local time of day in hundredths of a second since midnight.
    virtual std::int32_t clockHundredths() = 0;

    // Keeps the screen as it stands for `milliseconds` before the program goes on, so that a
    // message shown just before can be read (the professional mode's confirmation, which the
    // vocabulary's loading would otherwise replace at once). Keys typed meanwhile stay waiting,
    // in order, for the polls after it; on the real terminal an ending signal ends it at once.
    // Devices that do not run in real time (the replay's, and the browser's with a script)
    // return at once. Makes no poll and reads no clock.
    virtual void holdScreen(int milliseconds) = 0;

    // The fatal stop's end: a short pause, then every waiting key is thrown away and the call
    // sleeps until one more key press (returning at once when the keyboard is closed). Makes no
    // poll.
    virtual void awaitKeyAfterFatal() = 0;

    // Raises what ends the program when its end has been asked for from outside (an ending
    // signal, on the real terminal), and otherwise returns at once, without waiting and without
    // touching the screen or the keyboard. A loop that can run long without a poll (reading a
    // large vocabulary file, seeking rhymes) calls it now and then, so that it too ends at once.
    // Devices that nothing outside can end (the replay's, the browser's) just return.
    virtual void checkForEnd() = 0;

    // Sends bytes to the printer, opening it on the first call after the start or after a
    // release. Returns PrinterFailure::none when they were taken, otherwise why not; the bytes of
    // a failed call are not printed, those taken before it are.
    virtual PrinterFailure printerSend(std::string_view bytes) = 0;
    // Finishes whatever was sent so that nothing is lost, and lets the printer go: the next send
    // opens it anew. Harmless when nothing was sent. Returns why what was sent could not be
    // finished, if it could not. The devices also finish it when the program ends.
    virtual PrinterFailure printerRelease() = 0;
};

}  // namespace vm
