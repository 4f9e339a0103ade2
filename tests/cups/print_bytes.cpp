// Test driver for the real printer: sends each named file's bytes through one CupsPrinter, one
// send per file, then releases it. Prints the first failure message, or nothing when every send
// was taken, and exits 1 on a failure.
//
//   print_bytes [--pause SECONDS] [--mute-server SOCKET] FILE...
//
// --pause waits that long before every send but the first, as a user reading the poem does.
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
    std::cerr << "usage: print_bytes [--pause SECONDS] [--mute-server SOCKET] FILE...\n";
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
    std::vector<std::string> chunks;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pause" && i + 1 < argc) {
            pauseSeconds = std::atof(argv[++i]);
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
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0 && pauseSeconds > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(pauseSeconds));
        }
        const std::string message = printer.send(chunks[i]);
        if (!message.empty()) {
            std::cout << message << "\n";
            printer.release();
            return 1;
        }
    }
    printer.release();
    printer.release();  // a second release must change nothing
    return 0;
}
