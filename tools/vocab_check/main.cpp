// vocab-check: reads the three vocabulary files the way the program reads them and fails, naming
// file, line and entry, on every break of the rules that make the composer's lines good Italian:
// the file format, the counts and terminators, the characters, the lengths that keep a line
// inside the poem screen, the phrase endings, the endings and beginnings that give a noun its
// right article, the hand-kept lists of words that are no nouns, have the other gender, are in
// poor taste, misspelt, rare or abstract, and of phrase endings that want a plural or turn grim
// before a person, the rhymes (by their letters and by their sound, from espeak-ng's
// Italian phonemes), the spelling (hunspell's Italian dictionary) and the metre of every line the
// composer can build (its syllables and stresses, from the same phonemes). Prints the figures of
// the vocabulary.
//
//   vocab-check [FOLDER] [--lists FILE] | --help | --version
//
// FOLDER holds Frasi, Parole and Parole2 (default "DATI"). Exit status 0 when every rule holds,
// 1 when some rule is broken, 2 for a wrong command line. Built twice: as vocab-check, which
// reads the lists of the source tree, and as the installed versimacchinatore-vocab-check, which
// reads the lists installed with it.

#include <iostream>
#include <string>

#include "runtime/version.h"
#include "tools/vocab_check/lists.h"
#include "tools/vocab_check/report.h"
#include "tools/vocab_check/summary.h"
#include "tools/vocab_check/vocabulary_check.h"

#ifndef VM_VOCAB_LISTS
#define VM_VOCAB_LISTS "tools/vocab_check/vocab_lists.txt"
#endif
#ifndef VM_CHECKER_NAME
#define VM_CHECKER_NAME "vocab-check"
#endif

namespace vm {
namespace {

const char* const kName = VM_CHECKER_NAME;

void usage(std::ostream& out) {
    out << "Usage: " << kName << " [FOLDER] [--lists FILE]\n"
        << "\n"
           "Reads the vocabulary files Frasi, Parole and Parole2 in FOLDER (default DATI) as\n"
           "versimacchinatore reads them and names the file, line and entry of every rule\n"
           "broken: the format, the counts, the lengths that fit the screen, the articles,\n"
           "the rhymes and their sound (espeak-ng), the spelling (hunspell, hunspell-it).\n"
           "\n"
           "  --lists FILE   the hand-kept word lists to read instead of\n"
           "                 "
        << VM_VOCAB_LISTS
        << "\n"
           "                 (a copy of it, with your own entries added)\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "Exit status: 0 when every rule holds, 1 when a rule is broken, 2 for a wrong\n"
           "command line.\n";
}

// A wrong command line: what is wrong, and where the usage is.
int wrongCommandLine(const std::string& what) {
    std::cerr << kName << ": " << what << "\nTry '" << kName << " --help' for the usage.\n";
    return 2;
}

// Where an entry of the lists goes: the file given with --lists, or a copy of the default lists
// given with --lists (the default may well be a file of the system, not to be edited).
std::string whereToAdd(const std::string& listsPath, bool listsGiven) {
    if (listsGiven) return listsPath + " (given with --lists)";
    return "a copy of " + listsPath + ", given with --lists FILE";
}

}  // namespace
}  // namespace vm

int main(int argc, char** argv) {
    using namespace vm;
    std::string folder = "DATI";
    std::string listsPath = VM_VOCAB_LISTS;
    bool folderGiven = false;
    bool listsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        if (arg == "--version" || arg == "-V") {
            std::cout << kName << ' ' << programVersion() << '\n';
            return 0;
        }
        if (arg == "--lists") {
            if (i + 1 == argc) return wrongCommandLine("missing file after --lists");
            listsPath = argv[++i];
            listsGiven = true;
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return wrongCommandLine("unknown option " + shown(arg));
        } else if (folderGiven) {
            return wrongCommandLine("one FOLDER only, and " + shown(folder) + " is given already");
        } else {
            folder = arg;
            folderGiven = true;
        }
    }

    Report report;
    Lists lists = readLists(listsPath, report);
    lists.whereToAdd = whereToAdd(listsPath, listsGiven);
    const VocabularyCheck check = checkVocabulary(folder, lists, report);
    printSummary(folder, check);
    if (report.problems != 0) {
        std::cout << "vocab-check: " << report.problems << " rule(s) broken\n";
        return 1;
    }
    std::cout << "vocab-check: every rule holds\n";
    return 0;
}
