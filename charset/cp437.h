// Every byte of a text is shown as its code page 437 glyph: 0x01 as a smiling face, 0x0D as a
// note, 0x82 as e acute, and so on. Byte 0 shows as a space, 0xFF as a no-break space.
#pragma once

#include <cstdint>
#include <string>

namespace vm {

char32_t cp437Glyph(std::uint8_t byte);
// The UTF-8 bytes of a code point.
std::string utf8Of(char32_t c);
std::string cp437Utf8(std::uint8_t byte);
// Appends the byte's glyph in UTF-8 to text.
void appendCp437Utf8(std::string& text, std::uint8_t byte);
// The byte whose glyph this is, or -1 when no byte has it (space and no-break space map back to
// 32 and 255).
int cp437ByteOf(char32_t glyph);

// The key-poll text of a typed character, as a keyboard gives it: ASCII as itself, any other
// character as the byte whose glyph it is, or code 0 then 0 when no byte has it.
std::string keyTextOfCharacter(char32_t character);

}  // namespace vm
