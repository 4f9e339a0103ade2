// The program's command line. Without arguments the program runs; the few options it knows are
// answered on standard output, anything else on standard error, and either way the program ends
// before it has touched the terminal.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vm {

// What the answers tell about this build of the program.
struct BuildFacts {
    std::string version;              // "2.1"
    std::string installedVocabulary;  // the folder read when the current directory has no DATI
};

// nullopt when the program is to run; otherwise the exit status once the answer is written: 0
// after --help (-h) or --version (-V) on out (1, with a message on err, when out does not take
// it), 2 after an unknown argument on err. Every argument
// must be known; the first of them chooses the answer.
std::optional<int> answerCommandLine(int argc, const char* const argv[], const BuildFacts& build,
                                     std::FILE* out, std::FILE* err);

}  // namespace vm
