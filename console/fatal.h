// The fatal stop: every error of the program ends here. Raising it unwinds to the program's entry
// point, which writes the report on the console, waits for a key and ends the program.
#pragma once

#include <source_location>
#include <string>

namespace vm {

struct FatalStop {
    std::string message;   // "Illegal function call", "File not found", ...
    std::string location;  // " in module CONSOLE  at address 1A2B:0042"
};

// The location suffix of the report for a place in the program's source: the module is the
// folder of the source file in capitals, padded to 8; the address names the file and line.
std::string fatalLocation(const std::source_location& where);

[[noreturn]] void fatalStop(const std::string& message,
                            const std::source_location& where = std::source_location::current());

}  // namespace vm
