// The vocabulary checker's spelling: an entry of the lists' "spelling" section that no word of
// the vocabulary needs is noted, but only where there were words to judge it by.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/vocab_check/lists.h"
#include "tools/vocab_check/report.h"
#include "tools/vocab_check/spelling.h"

namespace vm {
namespace {

int spellingNotes(const Report& report) {
    int notes = 0;
    for (const ReportLine& line : report.lines) {
        if (line.kind == Finding::note && line.rule == "ortografia") ++notes;
    }
    return notes;
}

TEST(CheckerSpelling, AnEntryNoWordNeedsIsNotedOnlyWhereWordsWereRead) {
    Lists lists;
    lists.label = "lists.txt";
    lists.sections["spelling"] = {ListEntry{{"APPENDINO"}, "la gruccia", 3}};
    struct Case {
        const char* name;
        std::vector<std::pair<Entry, std::string>> items;
        int notes;
    };
    const Case cases[] = {
        {"a vocabulary that does not hold the word", {{Entry{"GALLINA", 1}, "DATI/Parole"}}, 1},
        {"a vocabulary that holds it", {{Entry{"APPENDINO", 1}, "DATI/Parole"}}, 0},
        {"no entry read at all", {}, 0},
    };
    for (const Case& c : cases) {
        Report report;
        checkSpelling(c.items, lists, report);
        EXPECT_EQ(report.checksFailed, 0) << c.name;
        EXPECT_EQ(spellingNotes(report), c.notes) << c.name;
    }
}

}  // namespace
}  // namespace vm
