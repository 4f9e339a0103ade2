// The Ctrl-Z wrapper: the terminal put back before the stop and taken again after it.
#include "devices/signals/terminal_stop.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vm {

namespace {

struct sigaction libraryStop {};  // the library's handler, called by the wrapper
bool stopWrapped = false;         // whether the wrapper is in place
char stopReset[128];              // the bytes that turn every attribute and colour off
std::size_t stopResetLength = 0;
volatile std::sig_atomic_t resumed = 0;  // set once the program goes on after a stop

extern "C" void stopThroughLibrary(int signal, siginfo_t* info, void* context) {
    int savedErrno = errno;
    if (stopResetLength > 0 && write(STDOUT_FILENO, stopReset, stopResetLength) < 0) {
        // Nothing to be done: the terminal is going away.
    }
    if ((libraryStop.sa_flags & SA_SIGINFO) != 0) {
        libraryStop.sa_sigaction(signal, info, context);
    } else if (libraryStop.sa_handler != SIG_DFL && libraryStop.sa_handler != SIG_IGN) {
        libraryStop.sa_handler(signal);
    }
    resumed = 1;
    errno = savedErrno;
}

}  // namespace

void wrapLibraryStop(const std::string& reset) {
    if (sigaction(SIGTSTP, nullptr, &libraryStop) != 0) return;
    bool libraryHandles = (libraryStop.sa_flags & SA_SIGINFO) != 0 ||
                          (libraryStop.sa_handler != SIG_DFL && libraryStop.sa_handler != SIG_IGN);
    if (!libraryHandles) return;
    stopResetLength = std::min(reset.size(), sizeof stopReset);
    std::memcpy(stopReset, reset.data(), stopResetLength);
    struct sigaction wrapper {};
    wrapper.sa_sigaction = stopThroughLibrary;
    wrapper.sa_mask = libraryStop.sa_mask;
    wrapper.sa_flags = (libraryStop.sa_flags & SA_RESTART) | SA_SIGINFO;
    stopWrapped = sigaction(SIGTSTP, &wrapper, nullptr) == 0;
}

void changeLibraryStopReset(const std::string& reset) {
    sigset_t stop, was;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_BLOCK, &stop, &was);
    stopResetLength = std::min(reset.size(), sizeof stopReset);
    std::memcpy(stopReset, reset.data(), stopResetLength);
    sigprocmask(SIG_SETMASK, &was, nullptr);
}

void unwrapLibraryStop() {
    if (!stopWrapped) return;
    sigaction(SIGTSTP, &libraryStop, nullptr);
    stopWrapped = false;
}

bool resumedAfterStop() {
    if (resumed == 0) return false;
    resumed = 0;
    return true;
}

}  // namespace vm
