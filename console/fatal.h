// The fatal stop: every error of the program ends here. Raising it unwinds to the program's entry
// point, which writes the report on the console, waits for a key and ends the program.
#pragma once

#include <string>
#include <version>

#ifdef __cpp_lib_source_location
#include <source_location>
#endif

namespace vm {

#ifdef __cpp_lib_source_location
using SourcePlace = std::source_location;
#else
// A standard library without std::source_location (libstdc++ under clang 14): the same file and
// line, taken by the compiler's builtins at the call that uses the default argument.
struct SourcePlace {
    static constexpr SourcePlace current(const char* fileName = __builtin_FILE(),
                                         unsigned lineNumber = __builtin_LINE()) noexcept {
        return SourcePlace{fileName, lineNumber};
    }
    constexpr const char* file_name() const noexcept { return file; }
    constexpr unsigned line() const noexcept { return number; }
    const char* file;
    unsigned number;
};
#endif

struct FatalStop {
    std::string message;   // "Illegal function call", "File not found", ...
    std::string location;  // " in module CONSOLE  at address 1A2B:0042"
};

// The location suffix of the report for a place in the program's source: the module is the
// folder of the source file in capitals, padded to 8; the address names the file and line.
std::string fatalLocation(const SourcePlace& where);

[[noreturn]] void fatalStop(const std::string& message,
                            const SourcePlace& where = SourcePlace::current());

}  // namespace vm
