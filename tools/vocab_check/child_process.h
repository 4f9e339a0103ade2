// Runs one of the dictionary programs the checker leans on (hunspell, espeak-ng) as a child
// process: no shell, the arguments passed as they are, the input fed from a temporary file so
// that the answer can never block the question, and an empty environment.
#pragma once

#include <string>
#include <vector>

namespace vm {

struct ChildResult {
    enum class Ending {
        notStarted,  // the program could not be started; startError says why
        exited,      // it ended by itself, with status
        signalled,   // a signal ended it
    };
    Ending ending = Ending::notStarted;
    int startError = 0;  // the errno of a failed start (ENOENT: no program at the path)
    int status = 0;      // the exit status, when it exited
    int signal = 0;      // the signal that ended it, when signalled
    std::string output;  // everything it wrote on standard output

    bool succeeded() const { return ending == Ending::exited && status == 0; }
};

// Starts the program at path with args (args[0] is its name), writes input to its standard
// input and collects its standard output; its standard error is dropped.
ChildResult runChild(const std::string& path, const std::vector<std::string>& args,
                     const std::string& input);

// What went wrong with a run of the program at path, in Italian, for a message
// ("/usr/bin/hunspell non c'\u00e8", "... \u00e8 finito con lo stato 1", "... \u00e8 stato fermato
// dal segnale 11 (SIGSEGV)"); "" when it succeeded. Whether its output makes sense is for the
// caller to say.
std::string failureOf(const ChildResult& result, const std::string& path);

}  // namespace vm
