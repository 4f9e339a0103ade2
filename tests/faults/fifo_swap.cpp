// A stand-in for the calls that open a file, preloaded into the real program by the end-to-end
// tests: the first time a path ending in VM_FIFO_SWAP is opened, a FIFO is put in its place just
// before the open, as another program could between a check of the name and the open. The open
// then meets the FIFO, with no writer.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool swapped = false;

void swapIn(const char* path) {
    const char* suffix = std::getenv("VM_FIFO_SWAP");
    if (swapped || suffix == nullptr || *suffix == '\0' || path == nullptr) return;
    const std::size_t length = std::strlen(path), tail = std::strlen(suffix);
    if (length < tail || std::strcmp(path + length - tail, suffix) != 0) return;
    swapped = true;
    const std::string kept = std::string(path) + ".regular";
    if (std::rename(path, kept.c_str()) == 0) mkfifo(path, 0600);
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    swapIn(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    swapIn(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
    swapIn(path);
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    swapIn(path);
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

}  // extern "C"
