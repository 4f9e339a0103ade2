// The vocabulary checker's sound of a word: the spoken form it hands the voice, the rhyme key it
// takes from the voice's phonemes, and what its runs of a dictionary program report.
#include <gtest/gtest.h>

#include "tools/vocab_check/child_process.h"
#include "tools/vocab_check/rhyme_key.h"

namespace vm {
namespace {

// An apostrophe right after a vowel merges with it into one accented letter; with a consonant
// before it, or nothing, it stays. The accented letters are spelled out as UTF-8 bytes: CITTA'
// becomes "citt" followed by C3 A0.
TEST(SpokenForm, LowerCaseWithTheAccentApostropheAsTheAccentedLetter) {
    struct Case {
        const char* name;
        const char* word;
        const char* spoken;
    };
    const Case cases[] = {
        {"plain word", "CASA", "casa"},
        {"final A'", "CITTA'", "citt\xC3\xA0"},
        {"final E' is read grave", "CAFFE'", "caff\xC3\xA8"},
        {"final I'", "COLIBRI'", "colibr\xC3\xAC"},
        {"final O'", "PERO'", "per\xC3\xB2"},
        {"final U'", "VIRTU'", "virt\xC3\xB9"},
        {"one accented letter", "A'", "\xC3\xA0"},
        {"an elision after a consonant stays", "L'", "l'"},
        {"an apostrophe alone", "'", "'"},
        {"lower case and other characters kept", "Se-Mi'", "se-m\xC3\xAC"},
        {"empty", "", ""},
    };
    // The expectation doesn't stop the loop, so a failing row is reported by its name and the rows
    // after it still run.
    for (const Case& c : cases) EXPECT_EQ(spokenForm(c.word), c.spoken) << c.name;
}

TEST(RhymeKey, FromTheLastPrimaryStressToTheEnd) {
    // Phonemes as the voice writes them: ˈ (CB 88) the primary stress, ˌ (CB 8C) the secondary,
    // ː (CB 90) the length mark.
    struct Case {
        const char* name;
        // A \x escape takes in every hex digit that follows, so a literal is broken where the next
        // letter is one of a to f: "\x88" "at" keeps the a out of the escape.
        const char* phonemes;
        // The key keeps sounds, not spelling: open vowels and glides fold into plain vowels, while
        // signs such as CA 83 stay as they are. In the first row the key starts at the a after the
        // stress, and the length mark repeats the t, giving "atto".
        const char* key;
    };
    const Case cases[] = {
        {"a consonant's length writes it twice",
         "\xC9\xA1\xCB\x88"
         "at\xCB\x90o",
         "atto"},
        {"a single consonant stays single",
         "d\xCA\x92"
         "el\xCB\x88"
         "ato",
         "ato"},
        {"a vowel's length is dropped",
         "p\xCB\x88"
         "a\xCB\x90"
         "ne",
         "ane"},
        {"open o is o",
         "k\xCB\x88\xC9\x94"
         "sa",
         "osa"},
        {"open e is e",
         "b\xCB\x88\xC9\x9B"
         "l\xCB\x90"
         "o",
         "ello"},
        {"the glides' i and u are the full vowels",
         "m\xCB\x88"
         "a\xC9\xAA",
         "ai"},
        {"the glide u",
         "l\xCB\x88"
         "a\xCA\x8A"
         "ro",
         "auro"},
        {"consonants after the stress mark and before its vowel are left out",
         "\xCB\x88"
         "strada",
         "ada"},
        {"the last primary stress counts",
         "k\xCB\x88"
         "asam\xCB\x88"
         "at\xCB\x90o",
         "atto"},
        {"a secondary stress is skipped",
         "k\xCB\x88"
         "ar\xCB\x8C"
         "o",
         "aro"},
        {"an affricate's length doubles all of it",
         "p\xCB\x88"
         "at\xCA\x83\xCB\x90o",
         "at\xCA\x83t\xCA\x83o"},
        {"the voiced affricate too",
         "m\xCB\x88"
         "ad\xCA\x92\xCB\x90o",
         "ad\xCA\x92"
         "d\xCA\x92o"},
        {"ts is an affricate",
         "p\xCB\x88"
         "ats\xCB\x90"
         "a",
         "atstsa"},
        {"spaces and the line's end are dropped",
         "k\xCB\x88"
         "a sa\r\n",
         "asa"},
        {"no stress: from the first vowel", "pane", "ane"},
        {"no vowel", "\xCA\x83\xCB\x90", ""},
        {"a length mark before any sound is dropped",
         "\xCB\x88\xCB\x90"
         "a",
         "a"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rhymeKeyOf(c.phonemes), c.key) << c.name;
}

TEST(RunChild, TellsWhatFailed) {
    struct Case {
        const char* name;
        std::string path;
        // The first entry is the name the program sees as its own, by Unix convention; the file to
        // run comes from path alone.
        std::vector<std::string> args;
        // How the child ended is checked apart from success: a shell that exits with 3 has ended
        // as exited, yet has not succeeded.
        ChildResult::Ending ending;
        bool succeeded;
        std::string failure;
    };
    // In the signal row $$ is the shell's own process id, so the shell stops itself with SIGTERM
    // instead of returning a status.
    const Case cases[] = {
        {"success", "/bin/true", {"true"}, ChildResult::Ending::exited, true, ""},
        {"no program at the path",
         "/nonexistent/espeak-ng",
         {"espeak-ng"},
         ChildResult::Ending::notStarted,
         false,
         "/nonexistent/espeak-ng non c'\u00e8"},
        {"an exit status",
         "/bin/sh",
         {"sh", "-c", "exit 3"},
         ChildResult::Ending::exited,
         false,
         "/bin/sh \u00e8 finito con lo stato 3"},
        {"a signal",
         "/bin/sh",
         {"sh", "-c", "kill -TERM $$"},
         ChildResult::Ending::signalled,
         false,
         "/bin/sh \u00e8 stato fermato dal segnale 15 (SIGTERM)"},
    };
    for (const Case& c : cases) {
        const ChildResult result = runChild(c.path, c.args, "");
        EXPECT_EQ(result.ending, c.ending) << c.name;
        EXPECT_EQ(result.succeeded(), c.succeeded) << c.name;
        // The wording is compared whole, so a change to the Italian messages must be made here
        // too; a success must give an empty text.
        EXPECT_EQ(failureOf(result, c.path), c.failure) << c.name;
    }
}

TEST(RunChild, FeedsTheInputAndCollectsTheOutputInAnEmptyEnvironment) {
    // More input than a pipe holds, so that a child fed while it writes would block both.
    const std::string input(200'000, 'x');
    // cat finishes only at the end of its input, so this call returns only if runChild closes the
    // child's input after the last byte.
    const ChildResult copy = runChild("/bin/cat", {"cat"}, input);
    EXPECT_TRUE(copy.succeeded());
    EXPECT_EQ(copy.output, input);

    // env prints each variable it was given, so a single inherited one would show in the output.
    const ChildResult env = runChild("/usr/bin/env", {"env"}, "");
    // Needed beside the empty output, which a child that never started could leave as well.
    EXPECT_TRUE(env.succeeded());
    EXPECT_EQ(env.output, "");
}

}  // namespace
}  // namespace vm
