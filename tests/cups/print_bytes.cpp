// Test driver for the real printer: sends each named file's bytes through one CupsPrinter, one
// send per file, as the print command sends a poem: a send that fails is followed by a release,
// and the next file is sent all the same. Then it releases the job, as the print command does at
// its end, and finishes the run. Prints one line per file,
// "taken" or the failure's name, then "finished: NAME" when finishing the run failed and
// "not printed: N" when N printed lines reached no job; exits 1 when anything failed.
//
//   print_bytes [--pause SECONDS] [--between COMMAND] [--mute-server SOCKET] FILE...
//
// --pause waits that long before every send but the first, as a user reading the poem does.
// --between runs a shell command before every send but the first, after the pause (the test's
// own command: it stops, restarts or changes the scheduler between two prints).
// --mute-server points the printer at a socket that takes connections and never answers.
#include "devices/printer/cups_printer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: print_bytes [--pause SECONDS] [--between COMMAND] [--mute-server SOCKET] "
                 "FILE...\n";
    return 2;
}

// Listens on a Unix socket and never accepts: connecting succeeds, every request waits forever.
bool listenMute(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    unlink(path.c_str());
    sockaddr* generic = reinterpret_cast<sockaddr*>(&address);
    return bind(fd, generic, sizeof address) == 0 && listen(fd, 8) == 0 &&
           setenv("CUPS_SERVER", path.c_str(), 1) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    double pauseSeconds = 0;
    std::string between;
    std::vector<std::string> chunks;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pause" && i + 1 < argc) {
            pauseSeconds = std::atof(argv[++i]);
        } else if (arg == "--between" && i + 1 < argc) {
            between = argv[++i];
        } else if (arg == "--mute-server" && i + 1 < argc) {
            if (!listenMute(argv[++i])) {
                std::perror("print_bytes: mute server");
                return 2;
            }
        } else if (arg.starts_with("--")) {
            return usage();
        } else {
            std::ifstream in(arg, std::ios::binary);
            if (!in) {
                std::cerr << "print_bytes: cannot read " << arg << "\n";
                return 2;
            }
            chunks.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        }
    }

    vm::CupsPrinter printer;
    bool failed = false;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0 && pauseSeconds > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(pauseSeconds));
        }
        if (i > 0 && !between.empty() && std::system(between.c_str()) != 0) {
            std::cerr << "print_bytes: the command between the sends failed\n";
            return 2;
        }
        const vm::PrinterFailure failure = printer.send(chunks[i]);
        if (failure == vm::PrinterFailure::none) {
            std::cout << "taken\n" << std::flush;
        } else {
            std::cout << vm::printerFailureName(failure) << "\n" << std::flush;
            printer.release();
            failed = true;
        }
    }
    vm::PrinterFailure finished = printer.release();
    if (const vm::PrinterFailure run = printer.finishRun(); finished == vm::PrinterFailure::none) {
        finished = run;
    }
    if (finished != vm::PrinterFailure::none) {
        std::cout << "finished: " << vm::printerFailureName(finished) << "\n";
        failed = true;
    }
    if (printer.linesNotPrinted() > 0) {
        std::cout << "not printed: " << printer.linesNotPrinted() << "\n";
        failed = true;
    }
    printer.release();  // a second release must change nothing
    return failed ? 1 : 0;
}
