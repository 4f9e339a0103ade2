// How vocab-check reports: every rule broken goes through one Report, which counts them, and
// every text from a file is shown in a form safe for the terminal.
#pragma once

#include <iostream>
#include <string>

namespace vm {

// Every rule break goes through here, so that the summary can count them.
struct Report {
    int problems = 0;

    void fail(const std::string& where, int line, const std::string& rule,
              const std::string& what) {
        ++problems;
        std::cout << where;
        if (line > 0) std::cout << ':' << line;
        std::cout << ": " << rule << ": " << what << '\n';
    }
};

// A text from a file made safe for the terminal: bytes outside printable ASCII are shown as \xNN.
std::string shown(const std::string& text);

std::string decimal(double value, const char* format = "%.3f");

std::string percent(double value);

}  // namespace vm
