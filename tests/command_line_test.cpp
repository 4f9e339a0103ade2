// The command line: no argument runs the program; --help, --version and their short forms answer
// on standard output; anything else is one line on standard error and status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"

namespace vm {
namespace {

// Calls answerCommandLine with made-up arguments and checks its status, standard output and
// standard error together. The helper answer() puts the program's name in front, lends the call
// two streams in memory and reads them back afterwards. The last test passes its own output stream
// instead, one that refuses every write. The build facts are fixed here so that the expected
// version and path do not depend on the real build.
const BuildFacts kBuild{"2.1", "/opt/giochi/versimacchinatore"};

// An empty status means that the command line gave no answer and the program is to run; 0 is an
// answer that succeeded.
struct Answer {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// A stream into memory, read back once closed.
class MemoryStream {
public:
    MemoryStream() : stream_(open_memstream(&data_, &size_)) {}
    // The buffer made by open_memstream belongs to the caller and fclose does not free it, so it
    // is freed here, after the stream that writes to it is closed.
    ~MemoryStream() {
        if (stream_ != nullptr) std::fclose(stream_);
        std::free(data_);
    }
    // A copy would close the same stream and free the same buffer a second time.
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* get() const { return stream_; }
    // Closing the stream brings data_ and size_ up to date, so they are read only after it.
    // Clearing stream_ keeps the destructor from closing it again. Call this once: a second call
    // would pass a null stream to fclose.
    std::string take() {
        std::fclose(stream_);
        stream_ = nullptr;
        return std::string(data_, size_);
    }

private:
    // These two stand before stream_ because members are initialized in order of declaration:
    // after it, their initial values would be set once open_memstream already had their addresses.
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

Answer answer(std::vector<const char*> arguments) {
    // Real arguments start at index 1, after the program's name, so an empty list becomes a count
    // of 1. Unlike main's argv, this array has no null pointer at its end; only the count bounds
    // it.
    arguments.insert(arguments.begin(), "versimacchinatore");
    MemoryStream out;
    MemoryStream err;
    Answer result;
    result.status = answerCommandLine(static_cast<int>(arguments.size()), arguments.data(), kBuild,
                                      out.get(), err.get());
    result.out = out.take();
    result.err = err.take();
    return result;
}

// The argument is given as the message shows it, with its bytes already turned into forms such as
// \x1B.
std::string unknown(const std::string& shown) {
    return "versimacchinatore: argomento sconosciuto: " + shown + "\nUsare --help per l'elenco.\n";
}

TEST(CommandLine, WithoutArgumentsTheProgramRunsAndNothingIsWritten) {
    const Answer a = answer({});
    EXPECT_EQ(a.status, std::nullopt);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "");
}

TEST(CommandLine, VersionAndUnknownArguments) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        int status;
        std::string out;
        std::string err;
    };
    // An unknown argument wins wherever it stands: --help followed by --bogus gives status 2 and
    // no help text. Among known ones the first decides, and among unknown ones the first is named.
    const Case cases[] = {
        {"--version", {"--version"}, 0, "versimacchinatore 2.1\n", ""},
        {"-V", {"-V"}, 0, "versimacchinatore 2.1\n", ""},
        {"the first known argument answers",
         {"--version", "--help"},
         0,
         "versimacchinatore 2.1\n",
         ""},
        {"options are matched with case", {"--Help"}, 2, "", unknown("--Help")},
        {"short options do not combine", {"-hV"}, 2, "", unknown("-hV")},
        {"a lone dash", {"-"}, 2, "", unknown("-")},
        {"an empty argument", {""}, 2, "", unknown("")},
        {"a plain word", {"poesia"}, 2, "", unknown("poesia")},
        {"an unknown argument after a known one", {"--help", "--bogus"}, 2, "", unknown("--bogus")},
        {"the first unknown argument is named", {"uno", "due"}, 2, "", unknown("uno")},
        {"control bytes never reach the terminal",
         {"\x1b]0;titolo\x07\x7f"},
         2,
         "",
         unknown("\\x1B]0;titolo\\x07\\x7F")},
        {"bytes beyond ASCII are shown by number",
         {"citt\xc3\xa0"},
         2,
         "",
         unknown("citt\\xC3\\xA0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = answer(c.arguments);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.out, c.out);
        EXPECT_EQ(a.err, c.err);
    }
}

TEST(CommandLine, HelpTellsTheKeysTheVocabularyAndTheTerminalItNeeds) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Answer a = answer({option});
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(a.err, "");
        EXPECT_EQ(a.out.rfind("Uso: versimacchinatore [--help | --version]\n", 0), 0u) << a.out;
        for (const char* told :
             {"80 colonne e 25 righe (o 24: l'ultima resta vuota)", "modo professionale",
              "1  nuova poesia", "2  termina", "S  stampa", "P  modo professionale",
              "X  modo automatico", "C  colori", "L, A  solo un segnale acustico", "DATI",
              "/opt/giochi/versimacchinatore", "-V, --version",
              "4 dopo il tasto 2 quando righe stampate non\nsono arrivate alla stampante"}) {
            EXPECT_NE(a.out.find(told), std::string::npos) << told;
        }
        // Only line feeds and printable ASCII, 0x20 to 0x7E, may appear, so an accented letter or
        // a tab in the help text fails. The unsigned type makes a failing byte print as 0 to 255.
        for (unsigned char byte : a.out) {
            EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << static_cast<int>(byte);
        }
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsAFailure) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // Opening /dev/full succeeds, but writing to it fails for lack of space. Since stdio
        // buffers short texts, the failure may show only on flushing, and it has to be noticed
        // inside the call, before the fclose below.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        const char* arguments[] = {"versimacchinatore", option};
        MemoryStream err;
        const std::optional<int> status = answerCommandLine(2, arguments, kBuild, full, err.get());
        std::fclose(full);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err.take(), "versimacchinatore: errore di scrittura sullo standard output\n");
    }
}

}  // namespace
}  // namespace vm
