// The browser edition's entry point. The page passes the options of its address as arguments:
// none for a run in real time, or the replay runner's --clock, --tick, --key and --max-polls
// (not its --printer: the page has no files) for a scripted run, which ends on the same screen as
// the replay runner with those options.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/driver.h"
#include "device_interface/exit_status.h"
#include "driver/program.h"
#include "replay/replay_options.h"
#include "runtime/fatal.h"
#include "vocabulary/vocabulary.h"
#include "web/browser_devices.h"
#include "web/page_files.h"

namespace {

EM_JS(void, pageRefuse, (const char* message), { Module.page.refuse(UTF8ToString(message)); });
// A vocabulary file's size as the page fetched it, -1 when it did not come; and its bytes.
EM_JS(int, pageFileSize, (const char* name), {
    var bytes = Module.page.vocabularyFile(UTF8ToString(name));
    return bytes ? bytes.length : -1;
});
EM_JS(void, pageFileCopy, (const char* name, char* to),
      { HEAPU8.set(Module.page.vocabularyFile(UTF8ToString(name)), to); });

// The vocabulary's files that the page fetched, in its folder; the folder is there only when a
// file of it came, so that none gives the program's own report of a missing folder.
void takePageVocabulary() {
    for (const char* name : {vm::kPhraseFile, vm::kFirstWordFile, vm::kSecondWordFile}) {
        const int size = pageFileSize(name);
        if (size < 0) continue;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        pageFileCopy(name, bytes.data());
        vm::addPageFile(std::string(vm::kVocabularyFolder) + "/" + name, std::move(bytes));
    }
}

// The run, where the fatal report's own call finds it. The page's program catches no exceptions
// (its code is much smaller without the handlers): where the terminal's program unwinds from a
// fatal stop to runProgram's report, the run here leaves its stack to the browser as it stands,
// and the report is written and waits for its key from a call of its own, which is the only
// place besides the program's loops where the page may wait. Nothing of the run is freed, and
// none of it needs to be: the page makes a new module to start again.
struct Run {
    vm::Program* program = nullptr;
    vm::BrowserDevices* devices = nullptr;
    std::optional<vm::FatalStop> stop;  // the fatal stop that ended the run, once there is one
};
Run run;

// Makes the call of the fatal report once the program's stack is left.
EM_JS(void, reportWhenStackLeft, (),
      { setTimeout(function() { Module._endRunWithFatalReport(); }); });

[[noreturn]] void endAtFatalStop(const vm::FatalStop& stop) {
    // A stop raised while the report of another is written ends the run there.
    if (run.stop) run.devices->finishHere(vm::kStatusFailure);
    run.stop = stop;
    reportWhenStackLeft();
    emscripten_unwind_to_js_event_loop();
}

// Memory that ran out anywhere is the fatal stop "Out of memory".
void outOfMemory() { vm::raiseFatalStop(vm::outOfMemoryStop()); }

}  // namespace

// The fatal report's call: the report written and its key awaited; the run fails whatever the
// user answers.
extern "C" EMSCRIPTEN_KEEPALIVE void endRunWithFatalReport() {
    vm::reportFatalStop(run.program->console, *run.devices, *run.stop);
    run.devices->finish(vm::kStatusFailure);
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<vm::ReplayScript> script;
    if (!args.empty()) {
        vm::ParsedOptions parsed = vm::parseScriptOptions(args);
        if (parsed.refused()) {
            pageRefuse(parsed.refusal.c_str());
            return vm::kStatusUsage;
        }
        script = std::move(parsed.script);
    }
    takePageVocabulary();
    const auto devices = std::make_unique<vm::BrowserDevices>(std::move(script));
    const auto program = std::make_unique<vm::Program>();
    run = {program.get(), devices.get(), {}};
    vm::setFatalEnding(endAtFatalStop);
    std::set_new_handler(outOfMemory);
    devices->watchModes(
        {&program->modes.professionalMode, &program->modes.autoMode, &program->modes.colourMode});
    const int status = vm::runProgram(*program, *devices);
    devices->finish(status);
    return status;
}
