// The vocabulary loaded: the article table, then the three files in their order.
#include "vocabulary/vocabulary.h"

#include <sys/stat.h>

#include <cerrno>

#include "runtime/fatal.h"
#include "vocabulary/text_file.h"

namespace vm {

void fillArticleTable(ArticleTable& articles) {
    static constexpr struct {
        int slot;
        const char* text;
    } kArticles[] = {
        {1, "IL"}, {2, "LO"},  {3, "L'"},  {4, "L'"},   {5, "LA"},   {6, "GLI"},
        {8, "UN"}, {9, "UNO"}, {10, "UN"}, {11, "UN'"}, {12, "UNA"}, {13, "I"},
    };
    for (const auto& article : kArticles) articles.text[article.slot] = article.text;
}

namespace {

// Reads items up to the terminator "*" into slots 1 onwards of a table, counting them in
// count; an item beyond the table's capacity is a fatal stop.
template <std::size_t Slots>
void readUntilTerminator(TextFile& file, std::array<std::string, Slots>& slots, double& count,
                         int capacity) {
    for (;;) {
        std::string item = readItem(file);
        if (isTerminator(item)) return;
        if (count >= capacity) fatalStop("Subscript out of range", FatalPlace::tableFull);
        count += 1;
        slots[static_cast<std::size_t>(count)] = std::move(item);
    }
}

}  // namespace

std::string vocabularyFolder(const std::string& installedFolder) {
    struct stat entry {};
    // Only a name that is surely absent gives way: a DATI the program cannot even look at (an
    // unsearchable current folder) stays the current folder's, and fails as it always has.
    bool absent = ::lstat(kVocabularyFolder, &entry) != 0 && errno == ENOENT;
    if (absent && !installedFolder.empty()) return installedFolder;
    return kVocabularyFolder;
}

void loadVocabulary(Console& console, Vocabulary& vocabulary, const std::string& folder) {
    fillArticleTable(vocabulary.articles);
    // Each file of the folder, read with the devices asked now and then whether to stop.
    const auto open = [&](const char* name) {
        TextFile file = openForReading(folder + "/" + name);
        file.devices = console.devices;
        return file;
    };

    vocabulary.phrases.phraseCount = 0;
    TextFile phrases = open(kPhraseFile);
    readUntilTerminator(phrases, vocabulary.phrases.text, vocabulary.phrases.phraseCount,
                        kPhraseCapacity);
    closeFile(phrases);

    setColour(console, 7);

    WordList& words = vocabulary.words;
    words.wordCount = kFirstFileWords;
    TextFile first = open(kFirstWordFile);
    for (int i = 1; i <= kFirstFileWords; ++i)
        words.text[static_cast<std::size_t>(i)] = readItem(first);
    closeFile(first);

    TextFile second = open(kSecondWordFile);
    readUntilTerminator(second, words.text, words.wordCount, kWordCapacity);
    closeFile(second);
}

}  // namespace vm
