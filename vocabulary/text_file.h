// A vocabulary file open for reading, read one item at a time by the item rule: items are
// separated by commas and line ends (carriage return, optionally followed by a line feed), a
// double-quoted item keeps everything up to its closing quote, and a Ctrl-Z byte ends the file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace vm {

struct TextFile {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream{nullptr, &std::fclose};
    int lookahead = -2;   // the next byte not yet taken, -1 at the end, -2 when none is held
    bool atEnd = false;   // the end of the file (or a Ctrl-Z) has been met
};

// Opens the file at a relative path such as "DATI/Frasi"; a fatal stop ("Path not found",
// "File not found", "Path/File access error") when it cannot be opened.
TextFile openForReading(const std::string& path);
// The next item; a fatal "Input past end of file" when no item is left.
std::string readItem(TextFile& file);
void closeFile(TextFile& file);

bool isTerminator(const std::string& item);

}  // namespace vm
