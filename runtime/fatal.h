// The fatal stop: every error of the program ends here. Raising it unwinds to the program's entry
// point, which writes the report on the console, waits for a key and ends the program (a program
// that catches no exceptions sets a fatal ending that does the same).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

// Every place in the program that can stop it. Each has an address of its own in the table of
// fatal.cpp, fixed there, so that the report reads the same however the code around it changes.
enum class FatalPlace {
    // console
    colourOutOfRange,      // a colour outside 0 to 15
    cursorOutOfRange,      // a cursor position off the 25 x 80 screen
    fieldTooLong,          // a number field of more than 24 characters
    templateWithoutField,  // a formatted print whose template holds no number field
    negativeCount,         // a negative count of characters for a text function
    positionBeforeText,    // a text position below 1
    // vocabulary
    folderMissing,         // the folder part of a vocabulary path is no folder
    fileMissing,           // the file's status cannot be read because it does not exist
    fileStatusUnreadable,  // the file's status cannot be read for another reason
    notAPlainFile,         // the path names a folder or another kind of entry
    fileUnopenable,        // the file exists but cannot be opened
    readPastEnd,           // an item read after the file's last one
    tableFull,             // an item that does not fit its table
    fileTooLarge,          // a file larger than any vocabulary, refused before it is read
    // composer
    noRhymeSetPossible,      // no word of the list has four rhymes
    rhymeAttemptsExhausted,  // no rhyme set came within the attempts allowed
    phrasesExhausted,        // every phrase is already taken by an earlier line
    // driver
    outOfMemory,  // memory ran out anywhere (a vocabulary item of gigabytes)

    count  // not a place: how many there are. A new place goes above it.
};
inline constexpr int kFatalPlaceCount = static_cast<int>(FatalPlace::count);

// Where a place is: the module (the part of the program it belongs to, in capitals: the text
// functions, which every layer uses, count as the console's) and a segment and offset that no
// other place shares.
struct FatalAddress {
    std::string_view module;
    std::uint16_t segment;
    std::uint16_t offset;
};
FatalAddress fatalAddressOf(FatalPlace place);

struct FatalStop {
    std::string message;                   // "Illegal function call", "File not found", ...
    std::string location;                  // " in module CONSOLE  at address 0C00:0010"
    FatalPlace place = FatalPlace::count;  // where it was raised; count when not told
    // What standard error tells after the terminal is restored, in Italian (UTF-8), filled in by
    // the code that knows it: the file and where its reading stopped ("DATI/Parole, riga 1000,
    // elemento 1000"), the likely cause ("Parole ha 999 parole, ne servono 1000"), and for a fault
    // of the vocabulary the folder that the checker should look at. "" for what is not known.
    std::string where = {};
    std::string cause = {};
    std::string vocabularyFolder = {};
};

// The location suffix of the report for a place: " in module ", the module padded to 8
// characters, " at address ", then segment and offset as four hex digits each.
std::string fatalLocation(FatalPlace place);

// Raises the fatal stop: throws it, or hands it to the fatal ending when one is set.
[[noreturn]] void fatalStop(const std::string& message, FatalPlace place);

// How a program that catches no exceptions ends its run at a fatal stop: the browser's, whose
// code is much smaller without the handlers. The ending takes the stop where it is raised, with
// every function that led there still on the stack, and never returns; the stop is not thrown.
using FatalEnding = void (*)(const FatalStop& stop);
void setFatalEnding(FatalEnding ending);

}  // namespace vm
