// Texts written in the locale's character set, an accented vowel as vowel and apostrophe in
// ASCII. Apart from the rest of terminal_text.h, as they take the C library's locales along,
// which read the environment when the program starts: the browser's program, which writes
// nothing in a locale, links none of it.
#include "charset/terminal_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <optional>

namespace vm {

namespace {

// The character set that the environment's locale names; "" when the locale is not installed.
// The program's own character set may differ (under C or POSIX it takes UTF-8 for the screen),
// so the environment's is taken for a moment and the program's put back. Not newlocale: with a
// locale found through LOCPATH it loses a little memory each time.
std::string environmentCharacterSet() {
    const char* own = setlocale(LC_CTYPE, nullptr);
    const std::string program = own != nullptr ? own : "C";
    if (setlocale(LC_CTYPE, "") == nullptr) return {};
    std::string set = nl_langinfo(CODESET);
    setlocale(LC_CTYPE, program.c_str());
    return set;
}

// The text converted into the character set, or nothing when the set lacks one of its
// characters (or is unknown).
std::optional<std::string> converted(std::string_view utf8, const std::string& set) {
    iconv_t conversion = iconv_open(set.c_str(), "UTF-8");
    if (conversion == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(utf8);
    std::string out(in.size() * 4 + 16, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(conversion, &from, &fromLeft, &to, &toLeft);
    iconv_close(conversion);
    if (done == static_cast<std::size_t>(-1) || fromLeft != 0) return std::nullopt;
    out.resize(out.size() - toLeft);
    return out;
}

// The ASCII form: an accented vowel as the vowel and an apostrophe, another character as "?".
std::string withApostrophes(std::string_view utf8) {
    static constexpr struct {
        std::string_view accented;
        char vowel;
    } kVowels[] = {
        {"\u00e0", 'a'}, {"\u00e8", 'e'}, {"\u00e9", 'e'}, {"\u00ec", 'i'}, {"\u00ed", 'i'},
        {"\u00f2", 'o'}, {"\u00f3", 'o'}, {"\u00f9", 'u'}, {"\u00fa", 'u'}, {"\u00c0", 'A'},
        {"\u00c8", 'E'}, {"\u00c9", 'E'}, {"\u00cc", 'I'}, {"\u00d2", 'O'}, {"\u00d9", 'U'},
    };
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        std::size_t length = 1;
        while (i + length < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
            ++length;
        const std::string_view character = utf8.substr(i, length);
        bool known = false;
        for (const auto& v : kVowels) {
            if (character == v.accented) {
                out += v.vowel;
                out += '\'';
                known = true;
                break;
            }
        }
        if (!known) out += '?';
        i += length;
    }
    return out;
}

}  // namespace

std::string inLocaleCharacters(std::string_view utf8) {
    const std::string set = environmentCharacterSet();
    if (set == "UTF-8") return std::string(utf8);
    if (!set.empty()) {
        if (auto text = converted(utf8, set)) return *text;
    }
    return withApostrophes(utf8);
}

}  // namespace vm
