// The key texts of the keys that give no character of their own, for every device that reads
// keys: code 0 followed by the key's PC scan code (0 then 0 for a key without one), the codes
// of Enter, Escape and Backspace, and the scan codes of Alt with a key. The terminal maps its
// key codes onto these names; the browser page, whose key events use the same names, receives
// the table from the program.
#pragma once

#include <string>
#include <string_view>

namespace vm {

// The key text of a key without a character: code 0, then its scan code (0 for none).
inline std::string noCharacterKey(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// A key without a character by its name (the browser's name of the key) and its scan code.
struct NamedKey {
    std::string_view name;
    int scanCode;
};
inline constexpr NamedKey kNamedKeys[] = {
    {"F1", 59},        {"F2", 60},         {"F3", 61},   {"F4", 62},        {"F5", 63},
    {"F6", 64},        {"F7", 65},         {"F8", 66},   {"F9", 67},        {"F10", 68},
    {"F11", 133},      {"F12", 134},       {"Home", 71}, {"ArrowUp", 72},   {"PageUp", 73},
    {"ArrowLeft", 75}, {"ArrowRight", 77}, {"End", 79},  {"ArrowDown", 80}, {"PageDown", 81},
    {"Insert", 82},    {"Delete", 83},
};

// The scan code of the named key; 0 for a name the table does not have.
constexpr int scanCodeOfKey(std::string_view name) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == name) return key.scanCode;
    }
    return 0;
}

// The keys whose text is one control byte, whatever byte the device reads for them.
struct ControlKey {
    std::string_view name;
    char code;
};
inline constexpr ControlKey kControlKeys[] = {
    {"Enter", '\r'}, {"Escape", '\x1b'}, {"Backspace", '\b'}};

// Alt with a key: the scan codes of each row of keys run on from the row's first one. The
// letters by their rows on the keyboard, then the digits 1 to 9, 0, "-" and "=".
struct AltRow {
    std::string_view keys;
    int firstScanCode;
};
inline constexpr AltRow kAltRows[] = {
    {"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}, {"1234567890-=", 120}};

// The scan code of Alt with the character (a letter in either case); 0 for any other.
constexpr int altScanCodeOf(char32_t character) {
    if (character >= U'a' && character <= U'z') character -= U'a' - U'A';
    for (const AltRow& row : kAltRows) {
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            if (static_cast<char32_t>(row.keys[i]) == character)
                return row.firstScanCode + static_cast<int>(i);
        }
    }
    return 0;
}

}  // namespace vm
