// The vocabulary loaded: the article table, then the three files in their order.
#include "vocabulary/vocabulary.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "charset/terminal_text.h"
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

// What the reading of one file has met, for its diagnosis.
struct FileReading {
    const char* name;      // "Frasi", "Parole", "Parole2"
    long utf8Entries = 0;  // entries with UTF-8 bytes
};

bool hasUtf8Sequence(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0xC2 || lead > 0xF4) continue;
        const std::size_t follow = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        bool whole = i + follow < text.size();
        for (std::size_t k = 1; whole && k <= follow; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (whole) return true;
    }
    return false;
}

// The next item of the file, counted in the vocabulary when the screen shows it wrongly.
std::string readEntry(TextFile& file, Vocabulary& vocabulary, FileReading& reading) {
    const bool quoteOpenBefore = file.unclosedQuoteLine != 0;
    std::string item = readItem(file);
    const bool unclosed = !quoteOpenBefore && file.unclosedQuoteLine != 0;
    if (!isTerminator(item) && showsWrongly(item, unclosed)) vocabulary.oddEntries += 1;
    if (hasUtf8Sequence(item)) reading.utf8Entries += 1;
    return item;
}

// Reads items up to the terminator "*" into slots 1 onwards of a table, counting them in
// count; an item beyond the table's capacity is a fatal stop.
template <std::size_t Slots>
void readUntilTerminator(TextFile& file, Vocabulary& vocabulary, FileReading& reading,
                         std::array<std::string, Slots>& slots, double& count, int capacity) {
    for (;;) {
        std::string item = readEntry(file, vocabulary, reading);
        if (isTerminator(item)) return;
        if (count >= capacity) fatalStop("Subscript out of range", FatalPlace::tableFull);
        count += 1;
        slots[static_cast<std::size_t>(count)] = std::move(item);
    }
}

// The likely cause of a fatal stop met while reading a file ("" when none can be told); file
// is null when the file was never opened.
std::string likelyCause(const FatalStop& stop, const std::string& folder,
                        const FileReading& reading, const TextFile* file) {
    const std::string name = reading.name;
    const bool firstWords = name == kFirstWordFile;
    std::string cause;
    switch (stop.place) {
        case FatalPlace::folderMissing:
            if (folder == kVocabularyFolder) return "DATI non \u00e8 una cartella";
            return "la cartella " + safeText(folder) +
                   " non esiste, e la cartella corrente non ha DATI";
        case FatalPlace::fileMissing:
            return "il file non esiste";
        case FatalPlace::notAPlainFile:
            return "non \u00e8 un file";
        case FatalPlace::fileStatusUnreadable:
        case FatalPlace::fileUnopenable:
            return "il file non si pu\u00f2 leggere (permessi?)";
        case FatalPlace::fileTooLarge:
            return "il file supera i 16 MiB, molto pi\u00f9 di quanto un vocabolario possa "
                   "contenere";
        case FatalPlace::tableFull:
            cause = name == kPhraseFile ? "Frasi ha pi\u00f9 di 200 frasi prima dell'asterisco"
                                        : name + " ha pi\u00f9 di 1000 parole prima dell'asterisco";
            break;
        case FatalPlace::readPastEnd:
            if (file == nullptr) break;
            if (file->loneFeeds > 0 && file->returnFeeds == 0 && file->loneReturns == 0) {
                cause = "le righe finiscono con il solo LF, servono CR LF";
            } else if (file->unclosedQuoteLine != 0) {
                cause = "le virgolette aperte alla riga " +
                        std::to_string(file->unclosedQuoteLine) + " non si chiudono";
            } else if (firstWords) {
                cause = name + " ha " + std::to_string(file->items - 1) + " parole, ne servono " +
                        std::to_string(kFirstFileWords);
            } else {
                cause = "manca l'asterisco (*) che chiude l'elenco";
            }
            break;
        default:
            break;
    }
    if (file != nullptr && file->loneReturns > 0 && file->returnFeeds == 0 && file->loneFeeds == 0)
        cause += std::string(cause.empty() ? "" : "; ") + "le righe finiscono con il solo CR";
    if (reading.utf8Entries > 0)
        cause += std::string(cause.empty() ? "" : "; ") +
                 "il file contiene caratteri UTF-8, servono caratteri del code page 437";
    return cause;
}

// Where the item that the stop met begins: its line, or the end of the file for an item sought
// past its last line ("fine del file dopo la riga 184" for a file of 184 lines, which has no
// line 185).
std::string placeOfItem(const FatalStop& stop, const TextFile& file) {
    if (stop.place != FatalPlace::readPastEnd) return "riga " + std::to_string(file.itemLine);
    const bool afterLineEnd = file.previous == '\r' || file.previous == '\n';
    const long lines = file.itemLine - (afterLineEnd ? 1 : 0);
    if (lines == 0 || file.previous == -1) return "file vuoto";
    return "fine del file dopo la riga " + std::to_string(lines);
}

// Reads one file of the folder with `read`, the devices asked now and then whether to stop. A
// fatal stop on the way (memory that runs out included) learns the file, where its reading
// stopped and the likely cause.
template <typename Read>
void readVocabularyFile(Console& console, const std::string& folder, FileReading& reading,
                        Read read) {
    const std::string path = folder + "/" + reading.name;
    TextFile file;
    bool opened = false;
    const auto told = [&](FatalStop stop) {
        stop.where = safeText(path);
        if (opened) {
            stop.where +=
                ", " + placeOfItem(stop, file) + ", elemento " + std::to_string(file.items);
        }
        stop.cause = likelyCause(stop, folder, reading, opened ? &file : nullptr);
        stop.vocabularyFolder = folder;
        return stop;
    };
    try {
        file = openForReading(path);
        opened = true;
        file.devices = console.devices;
        read(file);
        closeFile(file);
    } catch (const FatalStop& stop) {
        throw told(stop);
    } catch (const std::bad_alloc&) {
        // The item that did not fit is gone again, which leaves room for the report.
        throw told(outOfMemoryStop());
    }
}

}  // namespace

bool showsWrongly(const std::string& entry, bool inUnclosedQuote) {
    const bool lowerCase = entry.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
    return inUnclosedQuote || entry.empty() || lowerCase || hasUtf8Sequence(entry) ||
           entry.size() > kRowTextColumns;
}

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
    vocabulary.oddEntries = 0;

    vocabulary.phrases.phraseCount = 0;
    FileReading phrases{kPhraseFile};
    readVocabularyFile(console, folder, phrases, [&](TextFile& file) {
        readUntilTerminator(file, vocabulary, phrases, vocabulary.phrases.text,
                            vocabulary.phrases.phraseCount, kPhraseCapacity);
    });

    setColour(console, 7);

    WordList& words = vocabulary.words;
    words.wordCount = kFirstFileWords;
    FileReading first{kFirstWordFile};
    readVocabularyFile(console, folder, first, [&](TextFile& file) {
        for (int i = 1; i <= kFirstFileWords; ++i)
            words.text[static_cast<std::size_t>(i)] = readEntry(file, vocabulary, first);
    });

    FileReading second{kSecondWordFile};
    readVocabularyFile(console, folder, second, [&](TextFile& file) {
        readUntilTerminator(file, vocabulary, second, words.text, words.wordCount, kWordCapacity);
    });
}

}  // namespace vm
