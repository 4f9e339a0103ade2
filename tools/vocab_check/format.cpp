// The check of the files' raw format, line by line, and of their items, counts and terminators.
#include "tools/vocab_check/format.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "charset/terminal_text.h"
#include "composer/poem.h"
#include "runtime/fatal.h"
#include "tools/vocab_check/targets.h"
#include "vocabulary/text_file.h"
#include "vocabulary/vocabulary.h"

namespace vm {

namespace {

// The accented letters a vocabulary may hold, in UTF-8, and how it writes them instead.
constexpr Utf8Letter kAccented[] = {
    {"\u00c0", "A'"}, {"\u00c1", "A'"}, {"\u00c8", "E'"}, {"\u00c9", "E'"}, {"\u00cc", "I'"},
    {"\u00cd", "I'"}, {"\u00d2", "O'"}, {"\u00d3", "O'"}, {"\u00d9", "U'"}, {"\u00da", "U'"},
    {"\u00e0", "A'"}, {"\u00e1", "A'"}, {"\u00e8", "E'"}, {"\u00e9", "E'"}, {"\u00ec", "I'"},
    {"\u00ed", "I'"}, {"\u00f2", "O'"}, {"\u00f3", "O'"}, {"\u00f9", "U'"}, {"\u00fa", "U'"},
};

// Two upper-case digits with a leading zero, so 9 gives "09"; the buffer has room for them and the
// closing null.
std::string hex(unsigned char byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// "scrivere \u00c8 come E' e \u00c0 come A'".
std::string howToWrite(const std::vector<Utf8Letter>& letters) {
    std::string text = "scrivere ";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // The last pair is joined with " e " and the earlier ones with commas, so three letters
        // read "X come .., Y come .. e Z come ..". A single letter gets no joint.
        if (i > 0) text += i + 1 == letters.size() ? " e " : ", ";
        text += std::string(letters[i].letter) + " come " + letters[i].written;
    }
    return text;
}

// A wrong line end is told once for each kind, at its first line, with the count of the others:
// a file written with line feeds alone has them on every line.
struct WrongEnds {
    // Stays 0 while count is 0, so it may be used only after count has been tested.
    int first = 0;  // the line it ends first, from 1
    int count = 0;
};

// The file's lines without their line ends, and the line ends that are not CR LF.
struct RawLines {
    std::vector<std::string> lines;
    WrongEnds loneReturns;
    WrongEnds loneFeeds;
    int ends = 0;                // line ends of any kind
    bool lastLineEnded = false;  // the last byte ends a line
};

// Splits in one pass over the bytes. "A", CR LF, "B", LF, "C" gives the lines A, B and C, ends 2,
// loneFeeds with first 2 and count 1, and lastLineEnded false.
RawLines rawLinesOf(const std::string& bytes) {
    RawLines raw;
    std::string line;
    auto endLine = [&](WrongEnds* wrong) {
        ++raw.ends;
        // ends has already been raised, so it is the number, from 1, of the line being closed. The
        // count is tested before it grows, which keeps first at the earliest line.
        if (wrong != nullptr && wrong->count++ == 0) wrong->first = raw.ends;
        raw.lines.push_back(line);
        line.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            const bool pair = i + 1 < bytes.size() && bytes[i + 1] == '\n';
            // Stepping over the LF of a pair keeps it from being counted again as a lone feed with
            // an empty line of its own.
            if (pair) ++i;
            endLine(pair ? nullptr : &raw.loneReturns);
        } else if (c == '\n') {
            endLine(&raw.loneFeeds);
        } else {
            line += c;
        }
    }
    // Text still held here is a last line without an end. Nothing is added when the bytes finish
    // with a line end, so a closing CR LF does not produce an extra empty line.
    raw.lastLineEnded = line.empty();
    if (!raw.lastLineEnded) raw.lines.push_back(line);
    return raw;
}

// The line ends: a line feed alone joins its line to the next (a fault), a carriage return alone
// is read as a line end (a warning). False when line feeds alone end every line: the program's
// reader runs all the lines together into one item, and every check of the items would only
// repeat that.
bool checkLineEnds(const VocabFile& file, const RawLines& raw, Report& report) {
    // The total is of line ends of any kind: 3 wrong ones among 10 give " (e altre 2 delle 10)",
    // and a single one adds nothing.
    const auto others = [&](const WrongEnds& wrong) {
        return wrong.count > 1 ? " (e altre " + std::to_string(wrong.count - 1) + " delle " +
                                     std::to_string(raw.ends) + ")"
                               : std::string();
    };
    // Without the test for ends above 0, a file with no line end at all would match too, as 0
    // equals 0. A file of one line closed by LF is caught here and not by the milder case below.
    if (raw.ends > 0 && raw.loneFeeds.count == raw.ends) {
        report.fault(file.label, 1, "fine riga",
                     "tutte le " + std::to_string(raw.ends) +
                         " righe finiscono con il solo LF: il programma leggerebbe il file "
                         "come una voce sola e si fermerebbe; servono CR LF (le voci non sono "
                         "controllate)");
        return false;
    }
    // The single lone feed is the last line end and no text follows it, so there is no next line
    // for it to be joined to. That makes it a warning: with 10 ends, first must be 10.
    if (raw.loneFeeds.count == 1 && raw.loneFeeds.first == raw.ends && raw.lastLineEnded) {
        report.warning(file.label, raw.loneFeeds.first, "fine riga",
                       "l'ultima riga finisce con il solo LF: il programma la legge, ma le righe "
                       "finiscono con CR LF");
    } else if (raw.loneFeeds.count > 0) {
        report.fault(file.label, raw.loneFeeds.first, "fine riga",
                     "la riga finisce con il solo LF" + others(raw.loneFeeds) +
                         ": il programma la unisce alla seguente; servono CR LF");
    }
    // Tested apart from the feeds, so a file that mixes both kinds gets a finding for each.
    if (raw.loneReturns.count > 0) {
        report.warning(file.label, raw.loneReturns.first, "fine riga",
                       "la riga finisce con il solo CR" + others(raw.loneReturns) +
                           ": il programma la legge, ma le righe finiscono con CR LF");
    }
    return true;
}

// The fault of a line the program reads, the worst first: what it would show wrongly, or read
// otherwise than the line says. False when the line has none.
bool toldFault(const VocabFile& file, int number, const std::string& text, Report& report) {
    // The length test keeps a line made of one quotation mark from counting as both the opening
    // and the closing one.
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    // This has to stay a reported case: checkLine calls front() and back() on the text once this
    // function has returned false, and those need at least one character.
    if (text.empty()) {
        report.fault(file.label, number, "formato",
                     "riga vuota: il programma la legge come una voce vuota");
        return true;
    }
    // Comes before the tests of single bytes, so that an accented letter is told once as a letter
    // with its spelling, and not as a stray byte above ASCII. letters is empty when the sequences
    // found are not in kAccented.
    if (hasUtf8(text)) {
        const std::vector<Utf8Letter> letters = utf8LettersOf(text);
        report.fault(
            file.label, number, "caratteri",
            shown(text) + ": " +
                (letters.empty()
                     ? std::string("caratteri in UTF-8, che lo schermo mostra come pi\u00f9 "
                                   "segni ciascuno; il vocabolario \u00e8 in ASCII")
                     : howToWrite(letters) +
                           " (in UTF-8 lo schermo mostra ogni lettera accentata come "
                           "due segni)"));
        return true;
    }
    // The casts matter where char is signed: a byte such as 85 would be negative there and pass
    // for a control byte. CR and LF cannot occur, as rawLinesOf has removed them, but a tab is
    // caught.
    auto control = std::find_if(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127;
    });
    if (control != text.end()) {
        report.fault(file.label, number, "caratteri",
                     shown(text) + ": il byte di controllo " +
                         hex(static_cast<unsigned char>(*control)) +
                         " non \u00e8 una lettera, e lo schermo non lo mostra come tale");
        return true;
    }
    if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        report.fault(file.label, number, "maiuscole",
                     shown(text) +
                         " ha lettere minuscole: il vocabolario \u00e8 in maiuscole, e l'articolo "
                         "che il programma sceglie vale solo per quelle");
        return true;
    }
    // Either no quotation marks or exactly one at each end. A line like "A"B" begins and ends with
    // one but holds three, so it is a fault.
    const auto quotes = std::count(text.begin(), text.end(), '"');
    if (quotes != 0 && !(quoted && quotes == 2)) {
        report.fault(file.label, number, "virgolette",
                     "le virgolette possono solo racchiudere l'intera riga: il programma "
                     "leggerebbe la riga diversamente da come \u00e8 scritta");
        return true;
    }
    // A quoted line that gets this far has its only two marks at the ends, so its commas all lie
    // between them.
    if (text.find(',') != std::string::npos && !quoted) {
        report.fault(file.label, number, "virgole",
                     "una virgola fuori dalle virgolette divide la riga in due voci: racchiudere "
                     "la frase tra virgolette");
        return true;
    }
    return false;
}

// The one finding of a line the program reads: its fault, or what the program shows but the
// checks cannot read, or what it drops.
void checkLine(const VocabFile& file, int number, const std::string& text, Report& report) {
    if (toldFault(file, number, text, report)) return;
    // Control bytes, 127 included, and complete UTF-8 sequences were told above. What is left over
    // 126 is a byte from 128 up that belongs to no sequence, such as a lone 85.
    auto beyond = std::find_if(text.begin(), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) > 126; });
    if (beyond != text.end()) {
        const auto byte = static_cast<unsigned char>(*beyond);
        report.warning(file.label, number, "caratteri",
                       shown(text) + ": il byte " + hex(byte) +
                           " non \u00e8 ASCII: lo schermo mostra il segno del code page 437 (" +
                           cp437Utf8(byte) +
                           "), ma rime, metro e ortografia non lo leggono; scrivere una lettera "
                           "accentata come vocale e apostrofo (E')");
        return;
    }
    // A quoted line starts and ends with its marks, so spaces inside them are not reported.
    if (text.front() == ' ' || text.back() == ' ') {
        report.warning(file.label, number, "spazi",
                       "spazi prima o dopo la voce: il programma li toglie, il file non ne vuole");
    }
}

// What the item reader gives for a line: without its quotes, or trimmed of the spaces it drops.
std::string itemOfLine(const std::string& line) {
    // This must follow the item reader's own rules, because checkOneItemPerLine compares the two
    // results. A quoted line keeps its inner spaces and commas.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
        return line.substr(1, line.size() - 2);
    // Tabs are dropped only in front, while at the end only spaces go. A line of nothing but
    // spaces and tabs gives an empty item.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // With two spaces before ROSA and one after, first is 2 and the last letter is at 5, so the
    // length is 5 + 1 - 2 = 4.
    return line.substr(first, line.find_last_not_of(' ') + 1 - first);
}

// Where the program's reading of a file stops before an item is read: the cause in Italian.
std::string openingCause(FatalPlace place) {
    switch (place) {
        case FatalPlace::folderMissing:
            return "la cartella non esiste";
        case FatalPlace::fileMissing:
            return "il file non esiste";
        case FatalPlace::notAPlainFile:
            return "non \u00e8 un file";
        default:
            return "il file non si pu\u00f2 leggere";
    }
}

// The line on which the item begins.
int lineOfItem(const VocabFile& file, std::vector<std::string>::const_iterator item) {
    // itemLines runs parallel to items, so the item's position is the index into both. The
    // iterator must point at an item, not at the end.
    return file.itemLines[static_cast<std::size_t>(item - file.items.begin())];
}

// The terminator: the line that holds it and the lines after it, which are never read.
std::vector<std::string>::const_iterator findTerminator(const VocabFile& file, Report& report) {
    // Without a terminator the result is the end of the items, so callers that take the entries up
    // to it get them all. The 0 passed as the line stands for a finding about the whole file.
    auto end = std::find_if(file.items.begin(), file.items.end(), isTerminator);
    if (end == file.items.end()) {
        report.fault(file.label, 0, "asterisco",
                     "manca la riga con il solo asterisco (*) che chiude l'elenco: il programma "
                     "si fermerebbe con \"Input past end of file\"");
    } else if (std::next(end) != file.items.end()) {
        // Counts items, not lines: with 10 items and the asterisk at index 7, the next one is at 8
        // and 2 are left over.
        const auto after = file.items.end() - std::next(end);
        report.warning(file.label, lineOfItem(file, std::next(end)), "asterisco",
                       counted(after, "voce", "voci") + " dopo l'asterisco: il programma non " +
                           (after == 1 ? "la" : "le") + " legge mai");
    }
    return end;
}

std::vector<Entry> entriesUpTo(const VocabFile& file,
                               std::vector<std::string>::const_iterator end) {
    // The item at end is left out, which keeps the asterisk from becoming an entry. end must be an
    // iterator into this file's items.
    std::vector<Entry> entries;
    for (auto it = file.items.begin(); it != end; ++it)
        entries.push_back({*it, lineOfItem(file, it)});
    return entries;
}

}  // namespace

// Gives the length of the sequence that starts at i, or 0 when none does; i must be inside the
// text. For the bytes C3 88 the lead is below E0, so the length is 2, and 88 masked with C0 gives
// 80, so the result is 2.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Bytes 80 to BF only continue a sequence, C0 and C1 could only start an overlong one, and
    // leads above F4 would pass the last Unicode code point.
    if (lead < 0xC2 || lead > 0xF4) return 0;
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text does not count, and the loop below never reads
    // past it.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Gives each listed letter once, in the order of first appearance, however often the text repeats
// it. Sequences outside kAccented are passed over, so the result can be empty although hasUtf8 is
// true.
std::vector<Utf8Letter> utf8LettersOf(const std::string& text) {
    std::vector<Utf8Letter> letters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t length = utf8SequenceAt(text, i);
        if (length == 0) continue;
        const std::string sequence = text.substr(i, length);
        for (const Utf8Letter& a : kAccented) {
            if (sequence != a.letter) continue;
            if (std::none_of(letters.begin(), letters.end(),
                             [&](const Utf8Letter& l) { return sequence == l.letter; }))
                letters.push_back(a);
        }
        // The loop's own step adds the last one, so a sequence of 2 bytes moves i by 2 in all.
        i += length - 1;
    }
    return letters;
}

bool hasUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (utf8SequenceAt(text, i) != 0) return true;
    }
    return false;
}

// A wordsRead other than 0 is a fixed number of lines, cut to those there are. With 0 the reading
// goes up to and including the asterisk: the lines A, B, *, C give 3, and without an asterisk all
// of them count.
std::size_t linesRead(const std::vector<std::string>& lines, std::size_t wordsRead) {
    if (wordsRead != 0) return std::min(lines.size(), wordsRead);
    auto terminator = std::find(lines.begin(), lines.end(), "*");
    return static_cast<std::size_t>(terminator - lines.begin()) +
           (terminator == lines.end() ? 0 : 1);
}

// Fills file.lines for checkOneItemPerLine. False comes only from checkLineEnds, when lone feeds
// end every line; an empty file is reported but still gives true, with no lines.
bool checkRawBytes(VocabFile& file, const std::string& bytes, Report& report) {
    if (bytes.empty()) {
        report.fault(file.label, 0, "formato",
                     "il file \u00e8 vuoto: il programma si fermerebbe con \"Input past end of "
                     "file\"");
        return true;
    }
    const RawLines raw = rawLinesOf(bytes);
    file.lines = raw.lines;
    if (!checkLineEnds(file, raw, report)) return false;
    const std::size_t read =
        linesRead(file.lines, file.name == kFirstWordFile ? kFirstFileWords : 0);
    // The missing end matters only if the last line is one the program reads. With 4 lines of
    // which 3 are read, nothing is told.
    if (!raw.lastLineEnded && file.lines.size() <= read) {
        report.warning(file.label, static_cast<int>(file.lines.size()), "fine riga",
                       "l'ultima riga non finisce con CR LF: il programma la legge, ma una riga "
                       "scritta dopo le si unirebbe");
    }
    // Lines after the last one read are not examined, as their contents never reach the program.
    for (std::size_t n = 0; n < read; ++n) {
        checkLine(file, static_cast<int>(n) + 1, file.lines[n], report);
    }
    return true;
}

// False means that the file could not be opened. A stop later on still gives true and keeps the
// items read until then.
bool readWithItemReader(VocabFile& file, const std::string& path, Report& report) {
    TextFile text;
    try {
        text = openForReading(path);
    } catch (const FatalStop& stop) {
        report.fault(
            file.label, 0, "file",
            openingCause(stop.place) + ": il programma si fermerebbe con \"" + stop.message + "\"");
        return false;
    }
    // The loop has no other way out than the FatalStop that readItem throws. Reading past the end
    // is the normal finish and is not reported here; any other stop is a fault.
    for (;;) {
        try {
            std::string item = readItem(text);
            file.items.push_back(std::move(item));
            // itemLine belongs to the item just read, so it is taken after readItem. A throw comes
            // before both additions, which keeps the two vectors the same length.
            file.itemLines.push_back(static_cast<int>(text.itemLine));
        } catch (const FatalStop& stop) {
            if (stop.place != FatalPlace::readPastEnd) {
                report.fault(file.label, 0, "lettura",
                             "il programma si fermerebbe con \"" + stop.message + "\"");
            }
            break;
        }
    }
    closeFile(text);
    return true;
}

void checkOneItemPerLine(const VocabFile& file, Report& report) {
    const std::size_t n = std::min(file.items.size(), file.lines.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (file.items[i] != itemOfLine(file.lines[i])) {
            report.fault(file.label, static_cast<int>(i) + 1, "una voce per riga",
                         "il programma legge qui " + shown(file.items[i]) +
                             ", e ogni riga dopo \u00e8 una voce pi\u00f9 in l\u00e0");
            // One difference shifts the pairs that follow, so going on would only repeat the same
            // finding.
            return;
        }
    }
    if (file.items.size() != file.lines.size()) {
        report.fault(file.label, static_cast<int>(n) + 1, "una voce per riga",
                     "il programma trova " +
                         counted(static_cast<long long>(file.items.size()), "voce", "voci") +
                         " in " +
                         counted(static_cast<long long>(file.lines.size()), "riga", "righe"));
    }
}

// The count leaves out the asterisk and what follows it. At most one finding about the number is
// told, and the entries are returned in every case, even when they are too many or too few.
std::vector<Entry> phraseEntries(const VocabFile& frasi, Report& report) {
    const std::vector<Entry> entries = entriesUpTo(frasi, findTerminator(frasi, report));
    const auto count = static_cast<int>(entries.size());
    const std::string phrases = counted(count, "frase", "frasi");
    if (count > kPhraseCapacity) {
        // Indexes start from 0, so this is the first phrase beyond the capacity; the test above
        // guarantees that it exists.
        report.fault(frasi.label, entries[kPhraseCapacity].line, "numero",
                     phrases + " prima dell'asterisco: il programma ne tiene al pi\u00f9 " +
                         std::to_string(kPhraseCapacity) +
                         " e si fermerebbe qui con \"Subscript out of range\"");
    } else if (count < kMostLines) {
        report.fault(frasi.label, 0, "numero",
                     phrases + ": una poesia pu\u00f2 avere " + std::to_string(kMostLines) +
                         " versi, ognuno con una frase diversa, e il programma si fermerebbe con "
                         "\"Too few phrases\"; ne servono almeno " +
                         std::to_string(kMostLines));
    } else if (count < kMinPhrases) {
        report.warning(frasi.label, 0, "numero",
                       phrases + ": con meno di " + std::to_string(kMinPhrases) +
                           " le poesie ripetono presto le stesse frasi (il programma ne legge "
                           "fino a " +
                           std::to_string(kPhraseCapacity) + ")");
    }
    return entries;
}

// This file is read by number and not up to a terminator, so the entries are the first
// kFirstFileWords items, or all of them when there are fewer.
std::vector<Entry> firstFileWords(const VocabFile& parole, Report& report) {
    const auto count = static_cast<int>(parole.items.size());
    if (count < kFirstFileWords) {
        report.fault(parole.label, 0, "numero",
                     counted(count, "parola", "parole") + ": il programma ne legge esattamente " +
                         std::to_string(kFirstFileWords) +
                         " e si fermerebbe con \"Input past end of file\"");
    } else if (count > kFirstFileWords) {
        report.warning(parole.label, parole.itemLines[kFirstFileWords], "numero",
                       "il programma legge le prime " + std::to_string(kFirstFileWords) +
                           " parole e mai le righe dopo");
    }
    const auto read = std::min(parole.items.size(), static_cast<std::size_t>(kFirstFileWords));
    // Only the words that are read are searched; an asterisk after them is not told. One found
    // among them is a fault but stays in the returned entries, since the program would take it as
    // a word.
    auto terminator =
        std::find_if(parole.items.begin(), parole.items.begin() + static_cast<std::ptrdiff_t>(read),
                     isTerminator);
    if (terminator != parole.items.begin() + static_cast<std::ptrdiff_t>(read)) {
        report.fault(parole.label, lineOfItem(parole, terminator), "asterisco",
                     "Parole non ha asterisco: il programma leggerebbe \"*\" come una parola");
    }
    return entriesUpTo(parole, parole.items.begin() + static_cast<std::ptrdiff_t>(read));
}

std::vector<Entry> secondFileWords(const VocabFile& parole2, Report& report) {
    const std::vector<Entry> entries = entriesUpTo(parole2, findTerminator(parole2, report));
    const auto most = kMaxSecondWords;
    // Exactly most words still fit. With more, the entry at index most is the first one too many.
    if (static_cast<int>(entries.size()) > most) {
        report.fault(parole2.label, entries[static_cast<std::size_t>(most)].line, "numero",
                     counted(static_cast<long long>(entries.size()), "parola", "parole") +
                         " prima dell'asterisco: il programma ne tiene al pi\u00f9 " +
                         std::to_string(most) +
                         " e si fermerebbe qui con \"Subscript out of range\"");
    }
    return entries;
}

// Always gives three files in the order phrases, first words, second words. A file that fails a
// step is left as far as it was filled, and the loop goes on to the next, so one bad file does not
// hide the findings of the others.
std::array<VocabFile, 3> readFiles(const std::string& folder, Report& report) {
    std::array<VocabFile, 3> files;
    const std::array<const char*, 3> names = {kPhraseFile, kFirstWordFile, kSecondWordFile};
    for (std::size_t i = 0; i < files.size(); ++i) {
        VocabFile& file = files[i];
        file.name = names[i];
        file.path = folder + "/" + file.name;
        file.label = safeText(file.path);
        if (!readWithItemReader(file, file.path, report)) continue;
        // A second reading, of the bytes as they stand: binary mode keeps CR LF from being
        // translated on platforms that do so, which would spoil the check of the line ends.
        std::ifstream in(file.path, std::ios::binary);
        if (!in) {
            report.fault(file.label, 0, "file", "il file non si pu\u00f2 leggere");
            continue;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        file.present = checkRawBytes(file, bytes, report);
        // With lone feeds throughout, the items are one run of joined lines, and comparing them
        // with the lines would only repeat the fault already told.
        if (!file.present) continue;
        checkOneItemPerLine(file, report);
    }
    return files;
}

}  // namespace vm
