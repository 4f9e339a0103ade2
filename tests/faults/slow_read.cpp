// A stand-in for fgetc(3) that the end-to-end tests preload into the real program: the bytes of a
// file whose path ends in VM_SLOW_READ come at the pace of a slow disk, a millisecond for every
// 4096 of them, so that reading a vocabulary file of many megabytes lasts seconds. Every other
// file is read as it is.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr long kBytesPerPause = 4096;
constexpr long kPauseNanoseconds = 1'000'000;

using FgetcFunction = int (*)(std::FILE*);

long bytesRead = 0;

// Whether the stream reads the file that VM_SLOW_READ names the end of.
bool isSlow(std::FILE* stream) {
    const char* suffix = std::getenv("VM_SLOW_READ");
    if (suffix == nullptr || *suffix == '\0') return false;
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fileno(stream));
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    const std::size_t tail = std::strlen(suffix);
    return static_cast<std::size_t>(length) >= tail &&
           std::strcmp(path + length - static_cast<ssize_t>(tail), suffix) == 0;
}

}  // namespace

extern "C" int fgetc(std::FILE* stream) {
    static const auto next = reinterpret_cast<FgetcFunction>(dlsym(RTLD_NEXT, "fgetc"));
    if (++bytesRead % kBytesPerPause == 0 && isSlow(stream)) {
        const timespec pause{0, kPauseNanoseconds};
        nanosleep(&pause, nullptr);
    }
    return next(stream);
}
