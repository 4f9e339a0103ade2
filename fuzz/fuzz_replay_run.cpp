// A whole run of the program on a small arbitrary vocabulary and an arbitrary key script, on the
// in-memory devices. Every run must end by key 2, by a fatal stop or by the power-off after its
// polls; a crash, a stray exception or a hang is a fault.
//
// The input: one byte for the clock, then four parts separated by the byte 0xFE: the key script,
// the phrase file, the first word file and the second word file. The key script is pairs of bytes
// (polls to wait, key); a key byte 0 takes the next byte as the second half of a two-byte key.
// The first word file is its part repeated until it holds about a thousand line ends and commas,
// so that the run gets past it with a handful of words.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "driver/program.h"
#include "replay/replay_devices.h"

namespace {

constexpr long kMaxPolls = 5000;  // bounds every run: menus, countdowns and printing all poll
constexpr std::size_t kFirstFileItems = 1000;
constexpr char kPartSeparator = '\xfe';

char scratchFolder[] = "/tmp/vm-fuzz-run-XXXXXX";

void removeScratchFolder() {
    for (const char* name : {"DATI/Frasi", "DATI/Parole", "DATI/Parole2", "printer"})
        ::unlink(name);
    ::rmdir("DATI");
    ::rmdir(scratchFolder);
}

// Creates a private folder with DATI in it and works there for the rest of the process.
void enterScratchFolder() {
    static bool entered = false;
    if (entered) return;
    if (::mkdtemp(scratchFolder) == nullptr || ::chdir(scratchFolder) != 0 ||
        ::mkdir("DATI", 0700) != 0) {
        std::perror("fuzz_replay_run: scratch folder");
        std::abort();
    }
    std::atexit(removeScratchFolder);
    entered = true;
}

void writeFile(const char* path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string firstWordFile(std::string_view part) {
    std::size_t breaks = 0;
    for (char c : part) breaks += (c == ',' || c == '\r') ? 1 : 0;
    const std::size_t copies = breaks == 0 ? 1 : (kFirstFileItems + breaks - 1) / breaks;
    std::string file;
    for (std::size_t i = 0; i < copies; ++i) file += part;
    return file;
}

vm::ReplayScript keyScript(std::uint8_t clock, std::string_view part) {
    vm::ReplayScript script;
    script.maxPolls = kMaxPolls;
    script.tick = 1 + clock % 64;  // larger ticks end the 5-second countdown in fewer polls
    // Half the runs start a few seconds before midnight, so countdowns and timings cross it.
    script.clockStart =
        clock & 0x80 ? vm::kHundredthsPerDay - 1 - (clock & 0x3f) * 20 : 12 * 360000;
    script.printerFile = clock & 0x40 ? "printer" : "";
    long poll = 1;
    for (std::size_t i = 0; i + 1 < part.size(); i += 2) {
        poll += static_cast<std::uint8_t>(part[i]);
        std::string key(1, part[i + 1]);
        if (key[0] == '\0' && i + 2 < part.size()) key += part[++i + 1];
        script.keys.emplace(poll, key);
    }
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    enterScratchFolder();
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string_view parts[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t cut = rest.find(kPartSeparator);
        parts[i] = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    }
    writeFile("DATI/Frasi", parts[1]);
    writeFile("DATI/Parole", firstWordFile(parts[2]));
    writeFile("DATI/Parole2", parts[3]);

    vm::ReplayDevices devices(keyScript(data[0], parts[0]));
    auto program = std::make_unique<vm::Program>();
    try {
        vm::runProgram(*program, devices);
    } catch (const vm::PowerOff&) {
        devices.printerRelease();
    }
    const vm::Console& console = program->console;
    // VM_FUZZ_SHOW=1 prints the runner's report of each input run, to see what an input does.
    static const bool show = std::getenv("VM_FUZZ_SHOW") != nullptr;
    if (show) std::fputs(vm::replayReport(console, devices, 0).c_str(), stderr);
    if (console.row < 1 || console.row > vm::kRows || console.column < 1 ||
        console.column > vm::kPendingWrap || devices.polls() > kMaxPolls) {
        std::fprintf(stderr, "replay run ended with cursor %d %d after %ld polls\n", console.row,
                     console.column, devices.polls());
        std::abort();
    }
    return 0;
}
