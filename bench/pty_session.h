// A child process on a pseudo-terminal of 80 x 25, as a terminal emulator would run it: the
// parent holds the master side and sees every byte the child writes to its terminal.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vm::bench {

inline constexpr unsigned short kTerminalRows = 25;
inline constexpr unsigned short kTerminalColumns = 80;

struct PtyChild {
    pid_t pid = -1;
    int master = -1;  // read: what the child wrote to its terminal; write: keys typed
};

// Forks a child whose standard input, output and error are a fresh 80 x 25 terminal of type
// `term` with a UTF-8 locale; the child runs body() and exits with its result.
template <typename Body>
PtyChild spawnInPty(const char* term, Body body) {
    winsize size{kTerminalRows, kTerminalColumns, 0, 0};
    PtyChild child;
    child.pid = forkpty(&child.master, nullptr, nullptr, &size);
    if (child.pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (child.pid == 0) {
        setenv("TERM", term, 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        _exit(body());
    }
    return child;
}

// Appends to out what the child writes within timeoutMs (waiting for the first byte at most
// that long, then taking whatever follows without pause). False once the child has closed the
// terminal.
inline bool readFor(const PtyChild& child, std::string& out, int timeoutMs) {
    pollfd fd{child.master, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return true;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(child.master, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            if (poll(&fd, 1, 0) <= 0) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;  // EIO: the terminal's last user has gone
    }
}

// Reads until the child has closed its terminal, then reaps it; its resource use goes to usage.
inline int readToEnd(PtyChild& child, std::string& out, rusage* usage = nullptr) {
    while (readFor(child, out, 1000)) {}
    int status = 0;
    rusage ignored{};
    wait4(child.pid, &status, 0, usage != nullptr ? usage : &ignored);
    close(child.master);
    return status;
}

// The terminal type the benchmarks run the program on: VM_BENCH_TERM, or xterm-256color.
inline const char* benchTerminalType() {
    const char* term = std::getenv("VM_BENCH_TERM");
    return term != nullptr ? term : "xterm-256color";
}

// The real program, started on a fresh pseudo-terminal in the current folder.
inline PtyChild startProgram(const char* path) {
    return spawnInPty(benchTerminalType(), [path] {
        execl(path, path, static_cast<char*>(nullptr));
        return 127;
    });
}

// Reads until the stream holds the text after position `from` (true), or the time is up or the
// child has gone.
inline bool readUntil(const PtyChild& child, std::string& stream, const char* text, int timeoutMs,
                      std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (stream.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!readFor(child, stream, 10)) return false;
    }
    return true;
}

// Reads all the child writes for the whole time; false when it has gone.
inline bool readDuring(const PtyChild& child, std::string& stream, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!readFor(child, stream, 10)) return false;
    }
    return true;
}

}  // namespace vm::bench
