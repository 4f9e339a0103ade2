// The soak run: the whole program on the replay devices through many poem cycles (key 1 again and
// again, with the P, X and C toggles mixed in), checking that every cycle completes and that the
// memory the process holds stays flat once the run has warmed up. Under the sanitizer build the
// leak checker examines the end of the run as well.
//
//   vm_soak [cycles]       default 10000
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "driver/driver.h"
#include "driver/program.h"
#include "replay/replay_devices.h"
#include "tests/temp_dir.h"

// Freed memory that AddressSanitizer holds back counts as resident; a small quarantine lets the
// resident size settle within the first cycles instead of growing by hundreds of megabytes.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }

namespace {

constexpr int kPollsPerKey = 3;        // a key every third poll: the menu turns between commands
constexpr long kFirstKeyPoll = 600;    // after the 5-second title countdown at one tick a reading
constexpr long kGrowthLimitKb = 2048;  // resident growth allowed between warm-up and the end

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long peakResidentKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A vocabulary written for the run: every word rhymes with many others on two and on three
// letters, so rhyme sets come quickly in both modes.
void writeVocabulary(const vm::test::TempDir& dir) {
    const char* stems[] = {"CAM", "SOR", "FIL", "MAR", "TOR", "VEN", "DAR", "PAL", "LUC", "BER"};
    const char* endings[] = {"ORE",  "ONE", "ELLA", "INO", "ATA",
                             "ENTO", "OSA", "ITI",  "ANO", "ERA"};
    std::string first;
    int words = 0;
    for (int round = 0; words < 1000; ++round) {
        for (const char* stem : stems) {
            for (const char* ending : endings) {
                if (words++ < 1000)
                    first += std::string(stem) + std::to_string(round % 10) + ending + "\r\n";
            }
        }
    }
    std::string second;
    for (const char* ending : endings)
        second += std::string("SEC") + ending + "\r\nTER" + ending + "\r\n";
    dir.write("DATI/Frasi", vm::test::numberedLines("VERSO NUMERO ", 40) + "*\r\n");
    dir.write("DATI/Parole", first);
    dir.write("DATI/Parole2", second + "*\r\n");
}

// The replay devices, counting the poem cycles the menu starts and noting the resident size
// once the warm-up cycles are done.
class SoakDevices : public vm::ReplayDevices {
public:
    SoakDevices(vm::ReplayScript script, long warmUp)
        : ReplayDevices(std::move(script)), warmUp_(warmUp) {}

    std::string pollKey() override {
        std::string key = ReplayDevices::pollKey();
        if (key == "1" && ++cycles_ == warmUp_) warmResidentKb_ = residentKb();
        if (key == "2") ended_ = true;
        return key;
    }

    long cycles() const { return cycles_; }
    bool ended() const { return ended_; }
    long warmResidentKb() const { return warmResidentKb_; }

private:
    long warmUp_;
    long cycles_ = 0;
    bool ended_ = false;
    long warmResidentKb_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const long cycles = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    if (cycles < 10) {
        std::fprintf(stderr, "usage: vm_soak [cycles of at least 10]\n");
        return 2;
    }
    vm::test::TempDir dir;
    writeVocabulary(dir);
    vm::test::InDirectory inside(dir.path());

    // Key 1 nine times in ten; P, X and C in turn the tenth time; key 2 at the end.
    vm::ReplayScript script;
    long poll = kFirstKeyPoll;
    long scheduled = 0;
    const char toggles[] = {'P', 'X', 'C'};
    for (long step = 0; scheduled < cycles; ++step, poll += kPollsPerKey) {
        const bool toggle = step % 10 == 9;
        script.keys.emplace(poll, std::string(1, toggle ? toggles[(step / 10) % 3] : '1'));
        if (!toggle) ++scheduled;
    }
    script.keys.emplace(poll, "2");
    script.maxPolls = poll + 100;

    SoakDevices devices(script, cycles / 10);
    auto program = std::make_unique<vm::Program>();
    const auto start = std::chrono::steady_clock::now();
    try {
        vm::runProgram(*program, devices);
    } catch (const vm::PowerOff&) {
        std::fprintf(stderr, "soak: the run did not end by key 2 (power-off after %ld polls)\n",
                     devices.polls());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long endKb = residentKb();
    std::printf(
        "soak: %ld poem cycles, %ld polls, %.1f s; resident %ld kB after %ld cycles, %ld kB "
        "at the end, peak %ld kB\n",
        devices.cycles(), devices.polls(), seconds, devices.warmResidentKb(), cycles / 10, endKb,
        std::max(endKb, peakResidentKb()));
    if (devices.cycles() != cycles || !devices.ended()) {
        std::fprintf(stderr, "soak: %ld of %ld cycles ran before the run ended otherwise\n",
                     devices.cycles(), cycles);
        std::fputs(vm::replayReport(program->console, devices, 0).c_str(), stderr);
        return 1;
    }
    if (endKb - devices.warmResidentKb() > kGrowthLimitKb) {
        std::fprintf(stderr, "soak: memory grew by %ld kB after the warm-up\n",
                     endKb - devices.warmResidentKb());
        return 1;
    }
    return 0;
}
