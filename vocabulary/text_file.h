// A vocabulary file open for reading, read one item at a time by the item rule: items are
// separated by commas and line ends (carriage return, optionally followed by a line feed), a
// double-quoted item keeps everything up to its closing quote, and a Ctrl-Z byte ends the file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "device_interface/devices.h"

namespace vm {

struct TextFile {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream{nullptr, &std::fclose};
    int lookahead = -2;          // the next byte not yet taken, -1 at the end, -2 when none is held
    bool atEnd = false;          // the end of the file (or a Ctrl-Z) has been met
    Devices* devices = nullptr;  // asked every kBytesPerEndCheck bytes read whether the program
                                 // must end (a large file takes seconds); none when null
    long uncheckedBytes = 0;     // bytes read since the devices were last asked
    // Where the reading stands and what it has met, for telling where and why it stopped.
    long items = 0;              // items begun, counting from 1: the one being read
    long line = 1;               // the line of the next byte, counting the line ends taken
    long itemLine = 1;           // the line on which the item being read begins
    int previous = -1;           // the byte taken last, to tell CR LF from a lone LF
    long returnFeeds = 0;        // line ends CR LF met
    long loneReturns = 0;        // CRs not followed by LF
    long loneFeeds = 0;          // LFs that do not follow a CR
    long unclosedQuoteLine = 0;  // the line of a quote that the file never closes; 0 for none
};

// A file of gigabytes is read in seconds: asked this often, the devices end the read at once.
inline constexpr long kBytesPerEndCheck = 64 * 1024;

// The largest file read as a vocabulary: far more than the largest the tables can hold.
inline constexpr long long kLargestVocabularyFile = 16LL * 1024 * 1024;

// Opens the file at a relative path such as "DATI/Frasi"; a fatal stop ("Path not found",
// "File not found", "Path/File access error") when it cannot be opened. The file is opened
// without waiting (a FIFO or a device never holds the open up) and then checked as opened, not
// by its name before: anything but a regular file, and a file over kLargestVocabularyFile, is
// refused before a byte of it is read.
TextFile openForReading(const std::string& path);
// The next item; a fatal "Input past end of file" when no item is left.
std::string readItem(TextFile& file);
void closeFile(TextFile& file);

bool isTerminator(const std::string& item);

}  // namespace vm
