// A stand-in for send(2) and recv(2) that the end-to-end tests preload into the real program: at
// one step of a print command's talk with the spooler, named by VM_SIGNAL_AT, the program sends
// itself SIGTERM just before that step's call is made, so that a test can put an ending signal at
// each step in turn, exactly. Every call goes through as it would have; nothing else is changed.
//
//   create    the request that makes the job (IPP Create-Job)
//   created   the reading of that request's answer
//   document  the request that starts the job's document (IPP Send-Document)
//   chunk:N   the N-th chunk of the document's bytes (the first is the first print call's)
//   end       the end of the document, its last empty chunk
//   answer    the reading of the answer to the whole document
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using SendFunction = ssize_t (*)(int, const void*, size_t, int);
using RecvFunction = ssize_t (*)(int, void*, size_t, int);

constexpr unsigned char kCreateJob = 0x05;
constexpr unsigned char kSendDocument = 0x06;

// Where the talk stands, as the sends show it.
enum class Last { other, create, document, end };
Last last = Last::other;
bool inDocument = false;  // the document has started and not yet ended
int chunks = 0;           // the document's chunks so far
bool signalled = false;

// The operation of an IPP request whose body starts these bytes, or 0.
unsigned char ippOperation(const unsigned char* bytes, size_t count) {
    if (count < 8 || (bytes[0] != 1 && bytes[0] != 2) || bytes[2] != 0) return 0;
    return bytes[3];
}

// Whether the bytes are the size line of a chunk of a chunked body ("1f\r\n").
bool isChunkSize(const char* bytes, size_t count) {
    if (count < 3 || count > 10 || bytes[count - 2] != '\r' || bytes[count - 1] != '\n') return false;
    for (size_t i = 0; i + 2 < count; ++i) {
        if (std::strchr("0123456789abcdefABCDEF", bytes[i]) == nullptr) return false;
    }
    return true;
}

void signalAt(const std::string& step) {
    const char* wanted = std::getenv("VM_SIGNAL_AT");
    if (signalled || wanted == nullptr || step != wanted) return;
    signalled = true;
    kill(getpid(), SIGTERM);
}

}  // namespace

extern "C" ssize_t send(int fd, const void* buffer, size_t count, int flags) {
    static const auto next = reinterpret_cast<SendFunction>(dlsym(RTLD_NEXT, "send"));
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const auto* text = static_cast<const char*>(buffer);
    if (const unsigned char operation = ippOperation(bytes, count); operation == kCreateJob) {
        signalAt("create");
        last = Last::create;
    } else if (operation == kSendDocument) {
        signalAt("document");
        last = Last::document;
        inDocument = true;
        chunks = 0;
    } else if (inDocument && count == 5 && std::memcmp(text, "0\r\n\r\n", 5) == 0) {
        signalAt("end");
        last = Last::end;
        inDocument = false;
    } else if (inDocument && isChunkSize(text, count)) {
        ++chunks;
        signalAt("chunk:" + std::to_string(chunks));
    }
    return next(fd, buffer, count, flags);
}

extern "C" ssize_t recv(int fd, void* buffer, size_t count, int flags) {
    static const auto next = reinterpret_cast<RecvFunction>(dlsym(RTLD_NEXT, "recv"));
    // A look at the connection (MSG_PEEK) reads no answer.
    if ((flags & MSG_PEEK) == 0) {
        if (last == Last::create) signalAt("created");
        if (last == Last::end) signalAt("answer");
        last = Last::other;
    }
    return next(fd, buffer, count, flags);
}
