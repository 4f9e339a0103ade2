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
    while (readFor(child, out, 1000)) {
    }
    int status = 0;
    rusage ignored{};
    wait4(child.pid, &status, 0, usage != nullptr ? usage : &ignored);
    close(child.master);
    return status;
}

}  // namespace vm::bench
