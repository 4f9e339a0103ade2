// Texts that leave the program outside its screen, on standard output and standard error: made
// safe for the terminal, and written in the locale's characters.
#pragma once

#include <string>
#include <string_view>

namespace vm {

// What stands for a byte that may not reach the terminal as it is.
enum class UnsafeByte {
    byNumber,  // \xNN, its value in hex; a backslash is then shown as \x5C, so the form reads back
    asQuestionMark,  // ?
};

// The bytes as they may reach a terminal: printable ASCII (0x20 to 0x7E) as it is, every other
// byte as `shownAs` says, so that no text from a file, an argument or the environment can send
// the terminal a control sequence.
std::string safeText(std::string_view bytes, UnsafeByte shownAs = UnsafeByte::byNumber);

// A text written in UTF-8, in the character set of the locale that the environment names
// (LC_ALL, LC_CTYPE, LANG), whatever the program has set since: as it is under a UTF-8 locale,
// converted under another set that has its characters, and otherwise (C, POSIX) with an
// accented vowel written as the vowel and an apostrophe ("può" as "puo'") and any other
// character beyond ASCII as "?".
std::string inLocaleCharacters(std::string_view utf8);

}  // namespace vm
