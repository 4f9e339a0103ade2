// The browser edition's entry point. The page passes the options of its address as arguments:
// none for a run in real time, or the replay runner's --clock, --tick, --key and --max-polls
// (not its --printer: the page has no files) for a scripted run, which ends on the same screen as
// the replay runner with those options.
#include <emscripten.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "device_interface/exit_status.h"
#include "driver/program.h"
#include "replay/replay_options.h"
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<vm::ReplayScript> script;
    if (!args.empty()) {
        std::string error;
        script.emplace();
        if (!vm::parseScriptOptions(args, *script, error)) {
            pageRefuse(error.c_str());
            return vm::kStatusUsage;
        }
    }
    takePageVocabulary();
    vm::BrowserDevices devices(std::move(script));
    int status;
    try {
        auto program = std::make_unique<vm::Program>();
        devices.watchModes({&program->modes.professionalMode, &program->modes.autoMode,
                            &program->modes.colourMode});
        status = vm::runProgram(*program, devices);
    } catch (const vm::PowerOff&) {
        status = vm::kStatusPoweredOff;
    } catch (const std::exception& error) {
        pageRefuse(error.what());
        status = vm::kStatusInternal;
    }
    devices.finish(status);
    return status;
}
