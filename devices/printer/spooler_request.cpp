// The watcher thread that keeps every request to the spooler within its deadline, and the name
// lookup bounded in the same way.
#include "devices/printer/spooler_request.h"

#include <signal.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace vm {

namespace {

// The one watcher of the program. Made by the first request and never destroyed: its thread
// waits until the program ends.
struct Watcher {
    std::mutex mutex;
    std::condition_variable changed;
    RequestWatch* watched = nullptr;  // the request under way, null between requests
    long generation = 0;              // counts the requests, so that a new one is told apart

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return watched != nullptr; });
            const long request = generation;
            RequestWatch* watch = watched;
            // Copied: the request's watch is gone once the request has ended, and only its
            // address is looked at then.
            const MonotonicClock::time_point deadline = watch->deadline;
            const bool ended = changed.wait_until(lock, deadline, [&] {
                return watched != watch || generation != request;
            });
            if (ended) continue;
            watch->passed = true;
            if (const int descriptor = watch->descriptor; descriptor >= 0) {
                shutdown(descriptor, SHUT_RDWR);
            }
            changed.wait(lock, [&] { return watched != watch || generation != request; });
        }
    }
};

Watcher& watcher() {
    static Watcher* const made = [] {
        auto* w = new Watcher;
        // The thread takes no signal: they are all the main thread's to handle.
        sigset_t all, was;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &was);
        std::thread([w] { w->run(); }).detach();
        pthread_sigmask(SIG_SETMASK, &was, nullptr);
        return w;
    }();
    return *made;
}

}  // namespace

SpoolerRequest::SpoolerRequest(RequestWatch& watch) : watch_(watch) {
    Watcher& w = watcher();
    const std::lock_guard lock(w.mutex);
    watch_.passed = false;
    watch_.deadline = MonotonicClock::now() + kRequestDeadline;
    w.watched = &watch_;
    ++w.generation;
    w.changed.notify_all();
}

SpoolerRequest::~SpoolerRequest() {
    Watcher& w = watcher();
    const std::lock_guard lock(w.mutex);
    if (w.watched == &watch_) w.watched = nullptr;
    w.changed.notify_all();
}

namespace {

// One lookup's request block and the texts it points to. A lookup that cannot be cancelled is
// still used by the resolver's own thread: then it is left to it, never freed.
struct Lookup {
    std::string host;
    std::string service;
    addrinfo hints{};
    gaicb block{};
};

constexpr int kLookupSliceMs = 100;  // the interrupt is looked at at least this often

}  // namespace

Addresses lookUpHost(const std::string& host, int port, MonotonicClock::time_point deadline,
                     const int* interrupt, LookupEnd& end) {
    auto lookup = std::make_unique<Lookup>();
    lookup->host = host;
    lookup->service = std::to_string(port);
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->block.ar_name = lookup->host.c_str();
    lookup->block.ar_service = lookup->service.c_str();
    lookup->block.ar_request = &lookup->hints;
    gaicb* list[] = {&lookup->block};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        end = LookupEnd::unknown;
        return nullptr;
    }
    for (;;) {
        const int state = gai_error(&lookup->block);
        if (state != EAI_INPROGRESS) {
            end = state == 0 ? LookupEnd::found : LookupEnd::unknown;
            return Addresses(state == 0 ? lookup->block.ar_result : nullptr);
        }
        const bool interrupted = interrupt != nullptr && *interrupt != 0;
        const auto left = deadline - MonotonicClock::now();
        if (interrupted || left <= MonotonicClock::duration::zero()) {
            end = interrupted ? LookupEnd::interrupted : LookupEnd::timedOut;
            if (gai_cancel(&lookup->block) == EAI_NOTCANCELED) {
                lookup.release();  // still the resolver's
            } else if (gai_error(&lookup->block) == 0) {
                freeaddrinfo(lookup->block.ar_result);
            }
            return nullptr;
        }
        // An ending signal ends the wait at once (EAI_INTR); the slice bounds it otherwise.
        const auto slice = std::min<MonotonicClock::duration>(
            left, std::chrono::milliseconds(kLookupSliceMs));
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(slice);
        const timespec wait{0, static_cast<long>(nanoseconds.count())};
        const gaicb* waiting[] = {&lookup->block};
        gai_suspend(waiting, 1, &wait);
    }
}

}  // namespace vm
