// The vocabulary checker's word lists: the reason of an entry reaches the report in Italian,
// accents and all, and nothing else of a lists file that the terminal would act on.
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"
#include "tools/vocab_check/lists.h"
#include "tools/vocab_check/report.h"

namespace vm {
namespace {

TEST(CheckerLists, AReasonIsShownWithItsAccentsAndWithoutControlBytes) {
    struct Case {
        const char* name;
        std::string reason;  // the bytes after the tab
        std::string shown;   // as the report puts it after the word's finding
    };
    const Case cases[] = {
        {"plain Italian", "un verbo", " (un verbo)"},
        {"accented letters in UTF-8", "\u00e8 anche la sedia a rotelle",
         " (\u00e8 anche la sedia a rotelle)"},
        {"an escape sequence", "un'arma\x1B[2J", " (un'arma\\x1B[2J)"},
        {"a C1 control in UTF-8", "un'arma\xC2\x9B" "2J", " (un'arma\\xC2\\x9B2J)"},
        {"a letter in Latin-1, not UTF-8", "\xE8 un'arma", " (\\xE8 un'arma)"},
        {"an overlong slash", "un'arma\xC0\xAF", " (un'arma\\xC0\\xAF)"},
        {"a character cut at the end", "un'arma\xE2\x80", " (un'arma\\xE2\\x80)"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto path = dir.write("lists.txt", "= taste\nBOMBA\t" + c.reason + "\n");
        Report report;
        const Lists lists = readLists(path.string(), report);
        EXPECT_TRUE(report.lines.empty()) << c.name;
        const ListEntry* entry = lists.find("taste", "BOMBA");
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->because(), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace vm
