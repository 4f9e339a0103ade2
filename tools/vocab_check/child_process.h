// Runs one of the dictionary programs the checker leans on (hunspell, espeak-ng) as a child
// process: no shell, the arguments passed as they are, the input fed from a temporary file so
// that the answer can never block the question, and an empty environment.
#pragma once

#include <string>
#include <vector>

namespace vm::tools {

struct ChildResult {
    bool ran = false;    // false when the program could not be started or did not end normally
    int status = 0;      // its exit status when it ran
    std::string output;  // everything it wrote on standard output
};

// Starts the program at path with args (args[0] is its name), writes input to its standard
// input and collects its standard output; its standard error is dropped.
ChildResult runChild(const std::string& path, const std::vector<std::string>& args,
                     const std::string& input);

}  // namespace vm::tools
