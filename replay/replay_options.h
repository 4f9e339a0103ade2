// The replay runner's options: the script of a run (clock, tick, keys, polls, printer file) as
// the command line of the runner, or a scripted run of the browser edition, gives it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "replay/scripted_input.h"

namespace vm {

// A scripted run's options read: the script they give, or why they are refused.
struct ParsedOptions {
    ReplayScript script;
    std::string refusal;  // what is wrong with the options ("--tick wants ..."); "" when none
    bool refused() const { return !refusal.empty(); }
};

// A key text with its escapes "\r", "\e", "\b", "\t", "\0", "\\" and "\xHH" decoded, when it
// is one key press; nothing for a malformed escape or another length.
std::optional<std::string> decodeKeyText(const std::string& written);
// Parses the runner's options.
ParsedOptions parseReplayOptions(const std::vector<std::string>& args);
// The same without --printer, for a run that has no files to print into (the browser edition's):
// --printer is an unknown option there.
ParsedOptions parseScriptOptions(const std::vector<std::string>& args);

}  // namespace vm
