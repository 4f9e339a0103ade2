// Texts written outside the screen: bytes made safe for the terminal, and Italian texts in the
// characters of the locale that the environment names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "charset/terminal_text.h"

namespace vm {
namespace {

TEST(SafeText, PrintableAsciiStaysEveryOtherByteIsReplaced) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string byNumber;
        std::string asQuestionMark;
    };
    const Case cases[] = {
        {"plain text", "TERM xterm-256color", "TERM xterm-256color", "TERM xterm-256color"},
        {"an escape sequence and a bell", "x\x1b[31m\x07", "x\\x1B[31m\\x07", "x?[31m?"},
        {"DEL and a line end", "a\x7f\r\n", "a\\x7F\\x0D\\x0A", "a???"},
        {"UTF-8 bytes, one by one", "CITT\xc3\x80", "CITT\\xC3\\x80", "CITT??"},
        {"a backslash by number reads back", "a\\x41", "a\\x5Cx41", "a\\x41"},
        {"a NUL byte", std::string("a\0b", 3), "a\\x00b", "a?b"},
        {"nothing", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safeText(c.bytes), c.byNumber) << c.name;
        EXPECT_EQ(safeText(c.bytes, UnsafeByte::asQuestionMark), c.asQuestionMark) << c.name;
    }
}

// Sets LC_ALL for the life of the object, and puts back what was there.
class LocaleVariable {
public:
    explicit LocaleVariable(const char* value) {
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        ::setenv("LC_ALL", value, 1);
    }
    ~LocaleVariable() {
        if (old_) {
            ::setenv("LC_ALL", old_->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
    }
    LocaleVariable(const LocaleVariable&) = delete;
    LocaleVariable& operator=(const LocaleVariable&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(LocaleCharacters, AccentsUnderUtf8ApostrophesWhereTheSetLacksThem) {
    const std::string text = "non si pu\u00f2 usare; \u00e8 pi\u00f9 CITT\u00c0 \u2192";
    struct Case {
        const char* locale;
        std::string written;
    };
    const Case cases[] = {
        {"C.UTF-8", text},
        {"C", "non si puo' usare; e' piu' CITTA' ?"},
        {"POSIX", "non si puo' usare; e' piu' CITTA' ?"},
        // A locale that is not installed names no character set.
        {"xx_YY.NOTASET", "non si puo' usare; e' piu' CITTA' ?"},
    };
    for (const Case& c : cases) {
        LocaleVariable locale(c.locale);
        EXPECT_EQ(inLocaleCharacters(text), c.written) << c.locale;
    }
}

}  // namespace
}  // namespace vm
