// The options of a scripted run as the browser edition takes them: the replay runner's, less the
// printer file, which names a file that the page does not have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/replay_options.h"

namespace vm {
namespace {

TEST(ScriptOptions, TakeTheRunnersOptionsOfAScript) {
    const ParsedOptions parsed = parseScriptOptions(
        {"--clock", "23:59:58.50", "--tick", "7", "--key", "3:\\r", "--max-polls", "40"});
    ASSERT_FALSE(parsed.refused()) << parsed.refusal;
    const ReplayScript& script = parsed.script;
    EXPECT_EQ(script.clockStart, ((23 * 60 + 59) * 60 + 58) * 100 + 50);
    EXPECT_EQ(script.tick, 7);
    EXPECT_EQ(script.maxPolls, 40);
    ASSERT_EQ(script.keys.count(3), 1u);
    EXPECT_EQ(script.keys.find(3)->second, "\r");
}

TEST(ScriptOptions, RefuseAPrinterFileAndWhatTheRunnerRefuses) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* refusal;
    };
    const Case cases[] = {
        {"a printer file", {"--printer", "out.txt"}, "unknown option --printer"},
        {"an unknown option", {"--speed", "1"}, "unknown option --speed"},
        {"an option without its value", {"--tick"}, "missing value after --tick"},
        {"a clock with dashes",
         {"--clock", "12-00-00.00"},
         "--clock wants HH:MM:SS.cc, not 12-00-00.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseScriptOptions(c.args).refusal, c.refusal) << c.name;
    }
}

}  // namespace
}  // namespace vm
