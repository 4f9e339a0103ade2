// The keyboard's bytes made into the reads that key presses are decoded from: characters in the
// locale's character set, and the key codes of the sequences that the terminal's description
// lists. Works on bytes handed in, with no terminal attached, so that every byte the terminal can
// send is checked here.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "devices/terminal/terminal_codes.h"

namespace vm {

// A sequence that the terminal's description lists for a key, and the key's code.
struct KeyString {
    std::string bytes;
    int code;
};

// The bytes that have come within the milliseconds given (a negative wait: until some come),
// "" when none came.
using MoreBytes = std::function<std::string(int waitMs)>;

class KeyReader {
public:
    // keys: the listed sequences (those of one byte, and empty ones, are left out: a byte alone
    // is read as its character). utf8: the locale's character set is UTF-8, decoded here;
    // otherwise the C library's multibyte conversion of the locale is used.
    // escapeDelayMs: the longest wait for the next byte of a listed sequence or of a character.
    KeyReader(std::vector<KeyString> keys, bool utf8, int escapeDelayMs);

    // The next read: a character, a key code, or nothing when no whole character came within
    // waitMs. Bytes that are not valid in the character set are dropped one by one and reading
    // goes on with the byte after the first of them; in UTF-8 the raw bytes of the 8-bit controls
    // that begin and end a terminal's sequences (0x90, 0x98, 0x9B to 0x9F) are read as those
    // controls.
    KeyRead read(int waitMs, const MoreBytes& more);
    // Puts a read back: the next read gives it (the last given back first).
    void giveBack(const KeyRead& read);
    // Forgets every byte and read held (the waiting keys thrown away).
    void clear();
    // Whether reads or bytes are held, which the next read gives without waiting.
    bool holds() const { return !givenBack_.empty() || !bytes_.empty(); }

private:
    // The next byte, waiting up to waitMs for it; -1 when none came.
    int nextByte(int waitMs, const MoreBytes& more);
    // The listed key whose sequence the held bytes start with, read to its end; 0 when none.
    int listedKey(const MoreBytes& more);
    // The character that begins with byte `first`; -1 when the bytes make none (the first of
    // them is then dropped, and the others are held again).
    long character(int first, const MoreBytes& more);

    std::vector<KeyString> keys_;
    bool utf8_;
    int escapeDelayMs_;
    std::deque<KeyRead> givenBack_;
    std::deque<unsigned char> bytes_;  // read ahead, not yet taken
};

}  // namespace vm
