// The replay runner's options: the script of a run (clock, tick, keys, polls, printer file) as
// the command line of the runner, or a scripted run of the browser edition, gives it.
#pragma once

#include <string>
#include <vector>

#include "replay/scripted_input.h"

namespace vm {

// "\r", "\e", "\b", "\t", "\0", "\\" and "\xHH" in a key text; false for a malformed escape.
bool decodeKeyText(const std::string& written, std::string& key);
// Parses the runner's options; false with a message for a bad one.
bool parseReplayOptions(const std::vector<std::string>& args, ReplayScript& script,
                        std::string& error);
// The same without --printer, for a run that has no files to print into (the browser edition's):
// --printer is an unknown option there.
bool parseScriptOptions(const std::vector<std::string>& args, ReplayScript& script,
                        std::string& error);

}  // namespace vm
