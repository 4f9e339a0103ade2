// Outside texts made safe: every byte that could act on a terminal shown by its number or as
// "?". (Written in the locale's characters: locale_text.cpp.)
#include "charset/terminal_text.h"

namespace vm {

std::string safeText(std::string_view bytes, UnsafeByte shownAs) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte >= 0x20 && byte < 0x7F;
        if (plain && !(byte == '\\' && shownAs == UnsafeByte::byNumber)) {
            shown += c;
        } else if (shownAs == UnsafeByte::asQuestionMark) {
            shown += '?';
        } else {
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return shown;
}

}  // namespace vm
