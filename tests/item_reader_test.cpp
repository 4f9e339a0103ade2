// The vocabulary files' item rule, terminator items, and the ways opening a file fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/fatal.h"
#include "temp_dir.h"
#include "vocabulary/text_file.h"
#include "test_devices.h"

namespace vm {
namespace {

using test::fatalMessageOf;

using test::TempDir;

// A std::string from a literal that may hold NUL bytes.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    // N counts the NUL that closes the literal, so N - 1 keeps just the written bytes:
    // "A\0B\0\r\n" has N = 7 and gives 6. Building the string from a plain pointer would stop at
    // the first NUL and leave "A".
    return std::string(literal, N - 1);
}

TEST(ItemRule, FileBytesGiveTheseItemsAndThenTheEnd) {
    struct Case {
        const char* name;
        std::string file;
        // The full list, in order: after the last of these, one more read must meet the end of the
        // file.
        std::vector<std::string> items;
    };
    // A CR ends a plain item and an LF right after it belongs to the same line end, while a lone
    // LF is dropped, which is why UNO and DUE join. Quotes count only when they open the item
    // after spaces; after a tab they are ordinary bytes. The Ctrl-Z literals are split in two
    // because a hex escape takes in every hex digit that follows: in one piece, \x1a would swallow
    // the B or C after it.
    const Case cases[] = {
        // Line ends.
        {"two lines in CR LF form", "UNO\r\nDUE\r\n", {"UNO", "DUE"}},
        {"the same lines with LF alone join into one item", "UNO\nDUE\n", {"UNODUE"}},
        {"a CR alone ends the item, the next byte begins the next", "UNO\rDUE", {"UNO", "DUE"}},
        {"two CRs in a row leave an empty item between", "A\r\rB", {"A", "", "B"}},
        {"an LF followed by a CR is dropped whole inside an item", "A\n\rB\r\n", {"AB"}},
        {"the last item may end at the end of the file", "A\r\nB", {"A", "B"}},
        {"an empty line is an empty item", "A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"a line of spaces only is an empty item", "   \r\nB\r\n", {"", "B"}},
        // Commas.
        {"a comma separates, the spaces after it are skipped", "A,   B\r\n", {"A", "B"}},
        {"a comma at the line's end leaves an empty item", "A,\r\nB\r\n", {"A", "", "B"}},
        {"spaces before a comma are trimmed", "A   ,B\r\n", {"A", "B"}},
        // Trimming.
        {"leading tabs and spaces go, trailing spaces go, trailing tab stays",
         " \t X Y \t  \r\n",
         {"X Y \t"}},
        {"a trailing tab stays", "A\t\r\n", {"A\t"}},
        {"a space between words stays", "CIAO BELLA\r\n", {"CIAO BELLA"}},
        {"a tab before a quote makes it plain, quotes kept", "\t\"A\"\r\n", {"\"A\""}},
        {"a quote inside a plain item is a byte like any other", "A\"B\"\r\n", {"A\"B\""}},
        // Quotes.
        {"a quoted item keeps its comma and spaces", "\" A,  B \"\r\n", {" A,  B "}},
        {"a quoted item keeps CR, LF and CR LF",
         "\"X\r\nY\nZ\rW\"\r\nV\r\n",
         {"X\r\nY\nZ\rW", "V"}},
        {"spaces skipped before the opening quote", "   \"A\"\r\n", {"A"}},
        {"spaces after the closing quote, then a comma", "\"A\"   ,B\r\n", {"A", "B"}},
        {"spaces after the closing quote, then CR LF", "\"A\"  \r\nB\r\n", {"A", "B"}},
        {"another byte after the closing quote begins the next item", "\"A\"B\r\n", {"A", "B"}},
        {"a second quoted item on the same line", "\"A\" \"B\"\r\n", {"A", "B"}},
        {"an LF after the closing quote is dropped before the next item",
         "\"A\"\nB\r\n",
         {"A", "B"}},
        {"an unclosed quote runs to the end of the file", "\"A,B\r\nC", {"A,B\r\nC"}},
        {"an empty quoted item", "\"\"\r\nB\r\n", {"", "B"}},
        // Ctrl-Z and NUL.
        {"a Ctrl-Z ends the file",
         "A\r\nB\x1a"
         "C\r\n",
         {"A", "B"}},
        {"a Ctrl-Z inside quotes ends the item and the file",
         "\"A\x1a"
         "B\"\r\nC\r\n",
         {"A"}},
        {"a file of only Ctrl-Z has no item", "\x1a", {}},
        {"an empty file has no item", "", {}},
        {"NUL bytes are dropped in a plain item", bytes("A\0B\0\r\n"), {"AB"}},
        {"NUL bytes are dropped inside quotes", bytes("\"A\0B\"\r\n"), {"AB"}},
        {"a NUL between CR and LF leaves CR LF", bytes("A\r\0\nB\r\n"), {"A", "B"}},
        // Line feeds met while skipping the spaces before an item.
        {"lone LFs between spaces before an item are skipped", " \n \nA\r\n", {"A"}},
        {"an LF CR before an item is skipped", "A\r\n\n\rB\r\n", {"A", "B"}},
        {"a file of line feeds and spaces has no item", "\n \n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.write("f", c.file).string();
        TextFile file = openForReading(path);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            std::string item;
            // Reading through fatalMessageOf turns an early end of the file into a message that
            // can be compared. ASSERT leaves the whole test at that point, since the item would
            // hold nothing worth comparing.
            const std::string failure = fatalMessageOf([&] { item = readItem(file); });
            ASSERT_EQ(failure, "(no fatal stop)") << "item " << i + 1;
            EXPECT_EQ(item, c.items[i]) << "item " << i + 1;
        }
        // This catches a surplus item at the end, and it is the only check for the files expected
        // to hold no item.
        EXPECT_EQ(fatalMessageOf([&] { readItem(file); }), "Input past end of file");
        closeFile(file);
    }
}

TEST(ItemRule, AFileStaysAtItsEndOnceMet) {
    TempDir dir;
    TextFile file = openForReading(dir.write("f", "A").string());
    EXPECT_EQ(readItem(file), "A");
    EXPECT_EQ(fatalMessageOf([&] { readItem(file); }), "Input past end of file");
    // The second read past the end must stop just as the first did, not return an empty item or
    // "A" again.
    EXPECT_EQ(fatalMessageOf([&] { readItem(file); }), "Input past end of file");
    closeFile(file);
}

TEST(TerminatorItem, OnlyAStarAloneAfterTheItemRuleEndsAList) {
    struct Case {
        const char* name;
        const char* line;
        bool terminator;
    };
    // The test is made on the item after trimming and unquoting, so spaces, a leading tab and
    // quotes around the star make no difference. What the item rule keeps does: "*\t" retains its
    // trailing tab and " *" in quotes its space, so neither equals a lone star.
    const Case cases[] = {
        {"star alone", "*\r\n", true},
        {"star between spaces", "   *   \r\n", true},
        {"star behind a tab", "\t*\r\n", true},
        {"star in quotes", "\"*\"\r\n", true},
        {"star in quotes behind spaces", "  \"*\"  \r\n", true},
        {"star without line end", "*", true},
        {"star with a letter", "*x\r\n", false},
        {"two stars", "**\r\n", false},
        {"star with a trailing tab", "*\t\r\n", false},
        {"quoted star with a space", "\" *\"\r\n", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        TextFile file = openForReading(dir.write("f", c.line).string());
        EXPECT_EQ(isTerminator(readItem(file)), c.terminator) << c.name;
        closeFile(file);
    }
}

TEST(OpenForReading, FailsWithTheMessageOfItsCause) {
    TempDir dir;
    dir.write("DATI/Frasi", "A\r\n");
    dir.write("NOTADIR", "A\r\n");
    std::filesystem::create_directories(dir.path() / "DATI" / "Cartella");
    struct Case {
        const char* name;
        const char* relative;
        const char* message;
    };
    // The two messages for something missing depend on which part fails: a folder on the way that
    // is absent, or is a plain file, gives "Path not found", and only a missing last name gives
    // "File not found". A folder as the last name exists but cannot be read as a file. The
    // case-sensitive name needs a file system that tells Frasi from frasi.
    const Case cases[] = {
        {"missing folder", "MANCANTE/Frasi", "Path not found"},
        {"missing folder inside an existing one", "DATI/MANCANTE/Frasi", "Path not found"},
        {"the folder is a file", "NOTADIR/Frasi", "Path not found"},
        {"missing file", "DATI/Parole", "File not found"},
        {"names match with case", "DATI/frasi", "File not found"},
        {"the file is a folder", "DATI/Cartella", "Path/File access error"},
        {"an existing file opens", "DATI/Frasi", "(no fatal stop)"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir.path() / c.relative).string();
        EXPECT_EQ(fatalMessageOf([&] {
                      TextFile file = openForReading(path);
                      closeFile(file);
                  }),
                  c.message)
            << c.name;
    }
}

TEST(OpenForReading, WhatIsOpenedIsCheckedBeforeAByteIsRead) {
    TempDir dir;
    const std::filesystem::path fifo = dir.path() / "DATI" / "Frasi";
    std::filesystem::create_directories(fifo.parent_path());
    // Without the FIFO the first case would meet a missing file and fail for the wrong reason, so
    // the test ends here if it cannot be made.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The largest file taken, and one byte more: sparse, so that they take no room.
    const std::filesystem::path largest = dir.write("DATI/Parole", "");
    // Growing an empty file by resizing leaves a hole that reads as zeros, so 16 MiB are reached
    // without writing them. This size is the last one accepted; the single byte added to the other
    // file crosses the limit.
    std::filesystem::resize_file(largest, kLargestVocabularyFile);
    const std::filesystem::path larger = dir.write("DATI/Parole2", "");
    std::filesystem::resize_file(larger, kLargestVocabularyFile + 1);
    struct Case {
        const char* name;
        std::filesystem::path path;
        FatalPlace place;  // count: no fatal stop
    };
    const Case cases[] = {
        {"a FIFO with no writer is refused without waiting", fifo, FatalPlace::notAPlainFile},
        {"a file of 16 MiB opens", largest, FatalPlace::count},
        {"a file of 16 MiB and a byte is refused", larger, FatalPlace::fileTooLarge},
    };
    for (const Case& c : cases) {
        FatalPlace place = FatalPlace::count;
        std::string message = "(no fatal stop)";
        // The stop is caught here directly because both refusals carry the same message: only the
        // place tells a FIFO from a file that is too large. A normal blocking open of a FIFO for
        // reading waits for a writer, so a wrong order of open and check would show as a hang.
        try {
            TextFile file = openForReading(c.path.string());
            closeFile(file);
        } catch (const FatalStop& stop) {
            place = stop.place;
            message = stop.message;
        }
        EXPECT_EQ(place, c.place) << c.name;
        if (c.place != FatalPlace::count) {
            EXPECT_EQ(message, "Path/File access error") << c.name;
        }
    }
}

TEST(OpenForReading, RelativePathsStartAtTheCurrentDirectory) {
    TempDir dir;
    dir.write("DATI/Frasi", "UNO\r\n");
    // Declared after dir, so it is destroyed first: the process is out of the folder before the
    // folder's own object goes.
    test::InDirectory inside(dir.path());
    TextFile file = openForReading("DATI/Frasi");
    EXPECT_EQ(readItem(file), "UNO");
    closeFile(file);
    EXPECT_EQ(fatalMessageOf([] { openForReading("DATI/Parole"); }), "File not found");
}

TEST(OpenForReading, AnUnreadableFileIsAnAccessError) {
    // Root reads a file whatever its permission bits, so the open would succeed and the
    // expectation below would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
    TempDir dir;
    const std::filesystem::path file = dir.write("DATI/Frasi", "A\r\n");
    ::chmod(file.c_str(), 0);
    EXPECT_EQ(fatalMessageOf([&] { openForReading(file.string()); }), "Path/File access error");
}

// Devices that count how often a read asks whether to end, and raise at the ask named.
class EndAsked : public ReplayDevices {
public:
    // A type of its own, so that EXPECT_THROW cannot mistake a fatal stop for the ending asked for
    // here.
    struct Ended {};
    explicit EndAsked(int raiseAt) : ReplayDevices(test::frozenClock()), raiseAt_(raiseAt) {}
    void checkForEnd() override {
        // The count goes up before the comparison, so the first ask is number 1, a raiseAt of 0
        // never matches, and the ask that raises is counted too.
        if (++asks == raiseAt_) throw Ended{};
    }
    int asks = 0;

private:
    int raiseAt_;
};

TEST(ItemRule, ALongReadAsksEvery64KBWhetherToEndAndEndsThere) {
    const std::string nuls(1024 * 1024, '\0');  // dropped, yet read one by one
    const std::string letters(200'000, 'X');
    struct Case {
        const char* name;
        std::string file;
        int raiseAt;       // 0: never
        std::string item;  // the item read, when the read is not ended
        int asks;
        long readAtMost;  // bytes taken from the file when the read ends
    };
    // One ask falls due for every 65,536 bytes read, dropped ones included: 1,048,576 NULs give
    // 16, and 200,000 letters give 3, the third at byte 196,608, still inside the item. BUFSIZ is
    // leeway on the position where an ended read may stand. The cases that are not ended leave
    // that bound at 0, as it is not looked at.
    const Case kCases[] = {
        {"a megabyte of NUL bytes before the item", nuls + "A\r\n", 0, "A", 16, 0},
        {"one item of 200,000 letters", letters + "\r\n", 0, letters, 3, 0},
        {"the first ask raises: the read ends after 64 KB", nuls + "A\r\n", 1, "", 1,
         64 * 1024 + BUFSIZ},
        {"the third ask raises inside an item", letters + "\r\n", 3, "", 3, 3 * 64 * 1024 + BUFSIZ},
    };
    for (const Case& c : kCases) {
        TempDir dir;
        TextFile file = openForReading(dir.write("f", c.file).string());
        EndAsked devices(c.raiseAt);
        // The reader asks through this pointer, so devices has to live as long as reads are made;
        // it is set after the open, and the count covers the item's read alone.
        file.devices = &devices;
        if (c.raiseAt == 0) {
            EXPECT_EQ(readItem(file), c.item) << c.name;
        } else {
            EXPECT_THROW(readItem(file), EndAsked::Ended) << c.name;
            // The raise leaves the file open, so its position can still be asked for; it shows
            // that the rest of the file was not read before the end took effect.
            EXPECT_LE(std::ftell(file.stream.get()), c.readAtMost) << c.name;
        }
        EXPECT_EQ(devices.asks, c.asks) << c.name;
    }
}

TEST(CloseFile, ReleasesTheFile) {
    TempDir dir;
    TextFile file = openForReading(dir.write("f", "A\r\n").string());
    // Seeing 1 first proves that the count notices this file, so that the 0 below means something.
    // The file object is still in scope there, which leaves closeFile, not the destructor, as what
    // released it.
    EXPECT_EQ(test::openFilesUnder(dir.path()), 1);
    closeFile(file);
    EXPECT_EQ(test::openFilesUnder(dir.path()), 0);
}

}  // namespace
}  // namespace vm
