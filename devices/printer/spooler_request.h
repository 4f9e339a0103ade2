// The deadline of every request to the spooler: 10 seconds from its start to its whole answer,
// however the spooler trickles it. A watcher thread, which takes no signals, shuts down the
// connection being waited on once a request's deadline has passed, so that no wait inside libcups
// outlasts it; an ending signal cuts the connection the same way at once (signals.h). The name
// lookup of a spooler on another host is a request too, made here so that it keeps the deadline
// and ends at once on an ending signal.
#pragma once

#include <netdb.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "device_interface/device_pace.h"

namespace vm {

inline constexpr std::chrono::seconds kRequestDeadline{10};

// What one request's watch looks at: the descriptor of the connection being waited on (-1 for
// none), and whether the deadline has passed, which the watcher sets before it cuts.
struct RequestWatch {
    std::atomic<int> descriptor{-1};
    std::atomic<bool> passed{false};
    MonotonicClock::time_point deadline;  // of the request under way
};

// While it lives, one request is under way: its deadline is kRequestDeadline from now.
class SpoolerRequest {
public:
    explicit SpoolerRequest(RequestWatch& watch);
    SpoolerRequest(const SpoolerRequest&) = delete;
    SpoolerRequest& operator=(const SpoolerRequest&) = delete;
    // Ends the watch: once it returns, the watcher cuts nothing more.
    ~SpoolerRequest();

private:
    RequestWatch& watch_;
};

// The addresses of a host name, looked up within the deadline given; the lookup ends at once when
// *interrupt is set (by an ending signal). Null with the reason: the name is unknown, the time ran
// out, or the wait was interrupted.
enum class LookupEnd { found, unknown, timedOut, interrupted };
struct AddressesDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using Addresses = std::unique_ptr<addrinfo, AddressesDeleter>;
Addresses lookUpHost(const std::string& host, int port, MonotonicClock::time_point deadline,
                     const int* interrupt, LookupEnd& end);

}  // namespace vm
