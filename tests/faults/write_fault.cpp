// A stand-in for write(2) that the end-to-end tests preload into the real program: the first
// write to standard output whose bytes hold the text in VM_WRITE_FAULT_AT goes wrong once, as
// VM_WRITE_FAULT names it; every other write goes through.
//
//   EAGAIN  nothing is taken, for now (a terminal left non-blocking whose output is full)
//   ZERO    nothing is taken and no error is told
//   EIO     the write fails
//   SIGNAL:N  the write goes through, and then signal N is raised (as if it came the moment
//             those bytes reached the terminal)
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

bool faultDone = false;

// The result of the faulty write, with errno set; 1 when the write is to go through, 2 when it
// is to go through and be followed by the signal.
ssize_t fault(const void* bytes, size_t count) {
    const char* marker = std::getenv("VM_WRITE_FAULT_AT");
    const char* kind = std::getenv("VM_WRITE_FAULT");
    if (marker == nullptr || kind == nullptr || *marker == '\0') return 1;
    if (memmem(bytes, count, marker, std::strlen(marker)) == nullptr) return 1;
    faultDone = true;
    if (std::strncmp(kind, "SIGNAL:", 7) == 0) return 2;
    if (std::strcmp(kind, "ZERO") == 0) return 0;
    errno = std::strcmp(kind, "EAGAIN") == 0 ? EAGAIN : EIO;
    return -1;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    if (fd == STDOUT_FILENO && !faultDone) {
        const ssize_t result = fault(bytes, count);
        if (result == 2) {
            const ssize_t written = next(fd, bytes, count);
            std::raise(std::atoi(std::getenv("VM_WRITE_FAULT") + 7));
            return written;
        }
        if (result != 1) return result;
    }
    return next(fd, bytes, count);
}
