// What the composer draws from: the articles, the phrases of Frasi and the words of Parole and
// Parole2 in the vocabulary's folder. Loaded once at start-up and never changed afterwards.
#pragma once

#include <array>
#include <string>

#include "console/console.h"

namespace vm {

inline constexpr int kArticleSlots = 14;
inline constexpr int kPhraseCapacity = 200;
inline constexpr int kFirstFileWords = 1000;  // the first word file gives exactly this many
inline constexpr int kWordCapacity = 2000;

// Slots 1 to 6 hold the definite articles, slot c + kIndefiniteOffset the indefinite partner of
// slot c; slots 0 and 7 stay empty.
inline constexpr int kIndefiniteOffset = 7;
struct ArticleTable {
    std::array<std::string, kArticleSlots> text;  // "IL", "LO", ... in their slots
};

// Phrase n in slot n, from 1 to phraseCount; slot 0 stays empty.
struct PhraseList {
    std::array<std::string, kPhraseCapacity + 1> text;  // the phrases as read, in file order
    double phraseCount = 0;                             // 0 to 200
};

// Word n in slot n, from 1 to wordCount: slots 1 to 1000 from the first file, then the second's.
struct WordList {
    std::array<std::string, kWordCapacity + 1> text;  // the words as read, in file order
    double wordCount = 0;                             // 1000 to 2000 once loaded
};

struct Vocabulary {
    ArticleTable articles;  // fixed in the program
    PhraseList phrases;     // from Frasi in the vocabulary's folder
    WordList words;         // from Parole, then Parole2
    // Entries loaded as they are although the screen shows them wrongly (see showsWrongly).
    int oddEntries = 0;
};

// A poem row shows this many characters of a line after its indent.
inline constexpr std::size_t kRowTextColumns = 60;

// Whether the poem screen shows an entry wrongly: empty, with a lower-case letter (whose article
// is then wrong too), with UTF-8 bytes (each shown as a glyph of its own), longer than a row,
// or the rest of a file swallowed by a quote that is never closed.
bool showsWrongly(const std::string& entry, bool inUnclosedQuote);

// The vocabulary's folder in the current directory, and its three files.
inline constexpr const char* kVocabularyFolder = "DATI";
inline constexpr const char* kPhraseFile = "Frasi";
inline constexpr const char* kFirstWordFile = "Parole";
inline constexpr const char* kSecondWordFile = "Parole2";

// The folder to load: DATI in the current directory whenever an entry of that name is there,
// whatever it is (its faults are the load's fatal stops); otherwise the installed folder, unless
// that is "" (none).
std::string vocabularyFolder(const std::string& installedFolder);

void fillArticleTable(ArticleTable& articles);
// Fills all three tables from the files in the folder, in the order articles, phrases, first and
// second word file, and leaves the foreground colour at 7. A fatal stop on the way tells the
// file's path, where its reading stopped, the likely cause and the folder (FatalStop's where,
// cause and vocabularyFolder).
void loadVocabulary(Console& console, Vocabulary& vocabulary, const std::string& folder);

}  // namespace vm
