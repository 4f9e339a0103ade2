// The print job's requests to the spooler, each within its deadline, which an ending signal cuts.
#include "devices/printer/print_job.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vm {

namespace {

using F = PrinterFailure;

// The answer is waited for in slices of this many seconds, so that an interruption, the
// request's deadline and the slow release's notice are looked at within one slice.
constexpr double kWaitSliceSeconds = 0.1;
// A release that waits this long for the spooler says so.
constexpr std::chrono::seconds kSlowRelease{1};

// Called by libcups each time a slice of a wait runs out without an answer: the wait goes on
// until the request's deadline, or until it is interrupted.
int noteSilence(http_t*, void* data) {
    PrintJob& job = *static_cast<PrintJob*>(data);
    const MonotonicClock::time_point now = MonotonicClock::now();
    if (job.slowNotice != nullptr && now - job.releaseStarted >= kSlowRelease) {
        if (*job.slowNotice) (*job.slowNotice)();
        job.slowNotice = nullptr;
    }
    if ((!job.interrupted() || job.answerAwaited) && now < job.request.deadline &&
        !job.request.passed) {
        return 1;  // wait on
    }
    job.timedOut = true;
    return 0;  // give up the wait
}

// Whether the spooler's name is a socket path or a numeric address, which need no lookup.
bool needsNoLookup(const char* server) {
    if (server[0] == '/') return true;
    in6_addr address{};
    return inet_pton(AF_INET, server, &address) == 1 || inet_pton(AF_INET6, server, &address) == 1;
}

// The spooler's addresses as libcups lists them, copied from the lookup's (libcups copies the
// list in turn).
std::vector<http_addrlist_t> addressList(const addrinfo* found) {
    std::vector<http_addrlist_t> list;
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
        if ((at->ai_family != AF_INET && at->ai_family != AF_INET6) ||
            at->ai_addrlen > sizeof(http_addr_t)) {
            continue;
        }
        http_addrlist_t entry{};
        std::memcpy(&entry.addr, at->ai_addr, at->ai_addrlen);
        list.push_back(entry);
    }
    for (std::size_t i = 0; i + 1 < list.size(); ++i) list[i].next = &list[i + 1];
    return list;
}

// A connection to the spooler named by the environment or the client configuration
// (CUPS_SERVER first), the name's lookup included, within one request's deadline; null with the
// failure when there is none. Every answer on it is waited for within its request's deadline.
http_t* open(PrintJob& job, PrinterFailure& failure) {
    const CupsApi& cups = *job.cups;
    // No connection is waited on until this one is made: a deadline that passes cuts none.
    job.request.descriptor = -1;
    const SpoolerRequest request(job.request);
    const char* server = cups.cupsServer();
    std::vector<http_addrlist_t> addresses;
    if (!needsNoLookup(server)) {
        LookupEnd end = LookupEnd::found;
        const Addresses found =
            lookUpHost(server, cups.ippPort(), job.request.deadline, job.interrupt, end);
        addresses = addressList(found.get());
        if (end != LookupEnd::found || addresses.empty()) {
            failure = end == LookupEnd::unknown || end == LookupEnd::found ? F::unavailable
                                                                           : F::timeout;
            return nullptr;
        }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        job.request.deadline - MonotonicClock::now());
    errno = 0;
    http_t* http = cups.httpConnect2(server, cups.ippPort(),
                                     addresses.empty() ? nullptr : addresses.data(), AF_UNSPEC,
                                     cups.cupsEncryption(), 1,
                                     static_cast<int>(std::max<long>(left.count(), 1)),
                                     job.interrupt);
    if (http == nullptr) {
        const bool ranOut = errno == ETIMEDOUT || MonotonicClock::now() >= job.request.deadline;
        failure = ranOut ? F::timeout : F::unavailable;
        return nullptr;
    }
    cups.httpSetTimeout(http, kWaitSliceSeconds, noteSilence, &job);
    return http;
}

// Finds the default destination and checks that it can take a job now.
PrinterFailure findDestination(PrintJob& job) {
    const CupsApi& cups = *job.cups;
    cups_dest_t* dest =
        asked(job, [&] { return cups.cupsGetNamedDest(job.http, nullptr, nullptr); });
    if (dest == nullptr) {
        if (job.timedOut) return F::timeout;
        const PrinterFailure failure = failureForIpp(cups.cupsLastError());
        return failure == F::permission ? failure : F::unavailable;
    }
    job.queue = dest->name;
    std::string uri;
    if (const char* listed =
            cups.cupsGetOption("printer-uri-supported", dest->num_options, dest->options)) {
        uri = listed;
    } else {
        char assembled[HTTP_MAX_URI];
        cups.httpAssembleURIf(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr,
                              "localhost", cups.ippPort(), "/printers/%s", dest->name);
        uri = assembled;
    }
    cups.cupsFreeDests(1, dest);

    ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    static const char* const kWanted[] = {"printer-state", "printer-state-reasons",
                                          "printer-is-accepting-jobs"};
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    // The request is taken by libcups.
    ipp_t* response = asked(job, [&] { return cups.cupsDoRequest(job.http, request, "/"); });
    if (response == nullptr || cups.cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        cups.ippDelete(response);
        return job.ippFailure();
    }
    int state = IPP_PSTATE_IDLE;
    if (ipp_attribute_t* attr = cups.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
        state = cups.ippGetInteger(attr, 0);
    }
    std::vector<std::string> reasons;
    if (ipp_attribute_t* attr =
            cups.ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < cups.ippGetCount(attr); ++i) {
            reasons.emplace_back(cups.ippGetString(attr, i, nullptr));
        }
    }
    bool accepting = true;
    if (ipp_attribute_t* attr =
            cups.ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
        accepting = cups.ippGetBoolean(attr, 0) != 0;
    }
    cups.ippDelete(response);
    return conditionFailure(state, reasons, accepting);
}

// Something to read on the document's connection (an early answer, or the end of the connection
// after the spooler's idle timeout or its crash) means that this stream can take no more: the
// spooler says nothing while a document streams in. A job whose document has not started takes
// nothing either.
bool streamBroken(const PrintJob& job) {
    if (job.http == nullptr || !job.streaming) return true;
    char byte = 0;
    if (recv(job.cups->httpGetFd(job.http), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

}  // namespace

// The job's own connection, made anew.
PrinterFailure connect(PrintJob& job) {
    job.disconnect();
    job.timedOut = false;
    PrinterFailure failure = F::none;
    job.http = open(job, failure);
    job.watch(job.http);
    return failure;
}

// Asks the spooler, on a connection of its own, what became of the job. Fails only when the
// spooler cannot be asked.
PrinterFailure askFate(PrintJob& job, JobFate& fate) {
    const CupsApi& cups = *job.cups;
    PrinterFailure failure = F::none;
    const bool wasTimedOut = job.timedOut;
    job.timedOut = false;
    http_t* http = open(job, failure);
    if (http == nullptr) return failure;
    job.watch(http);
    char uri[HTTP_MAX_URI];
    cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                          cups.ippPort(), "/jobs/%d", job.id);
    ipp_t* request = cups.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    static const char* const kWanted[] = {"job-state"};
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1,
                       nullptr, kWanted);
    // The request is taken by libcups.
    ipp_t* response = asked(job, [&] { return cups.cupsDoRequest(http, request, "/"); });
    const ipp_status_t status = cups.cupsLastError();
    int state = 0;
    if (response != nullptr) {
        if (ipp_attribute_t* attr = cups.ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
            state = cups.ippGetInteger(attr, 0);
        }
    }
    cups.ippDelete(response);
    job.watch(nullptr);
    cups.httpClose(http);
    job.watch(job.http);
    if (job.timedOut) return F::timeout;
    job.timedOut = wasTimedOut;
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        fate = JobFate::lost;
    } else if (response == nullptr || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        return failureForIpp(status);
    } else if (state == IPP_JSTATE_CANCELED) {
        fate = JobFate::cancelled;
    } else if (state == IPP_JSTATE_COMPLETED && job.ended) {
        fate = JobFate::printed;
    } else if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_COMPLETED) {
        // A job that ended before the end of our document did not print it.
        fate = JobFate::lost;
    } else {
        fate = JobFate::waiting;
    }
    return F::none;
}

// Hands bytes to the spooler at once, not only into the connection's buffer, so that they are
// spooled even if the program is killed before the job is finished.
PrinterFailure write(PrintJob& job, std::string_view bytes) {
    const CupsApi& cups = *job.cups;
    if (!bytes.empty()) {
        const http_status_t status = asked(
            job, [&] { return cups.cupsWriteRequestData(job.http, bytes.data(), bytes.size()); });
        if (status != HTTP_STATUS_CONTINUE) return job.httpFailure(status);
    }
    if (asked(job, [&] { return cups.httpFlushWrite(job.http); }) < 0) {
        return job.timedOut ? F::timeout : F::ioError;
    }
    return F::none;
}

// A new job on the default destination, connected already, which is sent every byte the job
// holds so far.
PrinterFailure create(PrintJob& job) {
    const CupsApi& cups = *job.cups;
    job.id = 0;
    if (PrinterFailure failure = findDestination(job); failure != F::none) return failure;
    // A job made by a request whose answer was given up would be unknown to the program and wait
    // in the queue for ever: once an ending signal has come no job is asked for, and the answer
    // to the request is waited for whatever comes meanwhile.
    const std::time_t askedAt = std::time(nullptr);
    {
        const AnswerAwaited awaited(job);
        if (job.interrupted()) return F::timeout;
        job.id = asked(job, [&] {
            return cups.cupsCreateJob(job.http, job.queue.c_str(), kJobTitle, 0, nullptr);
        });
    }
    if (job.id == 0) {
        // A request whose deadline passed may have made the job all the same, without the answer
        // that names it.
        if (job.timedOut) job.unansweredSince = askedAt;
        return job.ippFailure();
    }
    // An ending signal that came meanwhile ends the call before the document starts: the job is
    // known, and its release finishes or cancels it.
    if (job.interrupted()) return F::timeout;
    const http_status_t status = asked(job, [&] {
        return cups.cupsStartDocument(job.http, job.queue.c_str(), job.id, kJobTitle,
                                      CUPS_FORMAT_TEXT, 1);
    });
    if (status != HTTP_STATUS_CONTINUE) {
        // A job without its document would wait in the queue for one. It is cancelled now if the
        // spooler can be reached; otherwise it keeps its id, and the release leaves it to be
        // cancelled later.
        const PrinterFailure failure = job.httpFailure(status);
        connect(job);
        if (job.http != nullptr && asked(job, [&] {
                return cups.cupsCancelJob2(job.http, job.queue.c_str(), job.id, 0);
            }) == IPP_STATUS_OK) {
            job.id = 0;
        }
        return failure;
    }
    job.streaming = true;
    job.watch(job.http);
    return write(job, job.sent);
}

// Cancels the jobs that a request cut short may have made on the queue: this user's jobs of the
// program's title made since that request that hold nothing yet. Only such a request's job
// fits that description, but for one of another run of the program by the same user begun
// within the same second and not yet sent its first line.
void cancelUnanswered(PrintJob& job, const std::string& queue, std::time_t since) {
    const CupsApi& cups = *job.cups;
    cups_job_t* jobs = nullptr;
    const int count = asked(job, [&] {
        return cups.cupsGetJobs2(job.http, &jobs, queue.c_str(), 1, CUPS_WHICHJOBS_ACTIVE);
    });
    for (int i = 0; i < count; ++i) {
        const cups_job_t& made = jobs[i];
        const bool waiting = made.state == IPP_JSTATE_PENDING || made.state == IPP_JSTATE_HELD;
        if (waiting && made.size == 0 && made.creation_time >= since - 1 && made.title != nullptr &&
            std::string_view(made.title) == kJobTitle) {
            asked(job, [&] { return cups.cupsCancelJob2(job.http, queue.c_str(), made.id, 0); });
        }
    }
    cups.cupsFreeJobs(count, jobs);
}

// The job's document is sent again on a new connection: into the same job while the spooler
// keeps it waiting, otherwise into a new job. A job cancelled on purpose is not made again.
PrinterFailure resume(PrintJob& job, JobFate fate) {
    const CupsApi& cups = *job.cups;
    if (fate == JobFate::cancelled) {
        job.disconnect();
        job.id = 0;
        return F::cancelled;
    }
    if (PrinterFailure failure = connect(job); failure != F::none) return failure;
    if (fate == JobFate::waiting) {
        // The job that waits for its document takes it again even when the queue has since been
        // stopped or has stopped taking new jobs, so the lines already printed are not lost to
        // that change.
        if (asked(job, [&] {
                return cups.cupsStartDocument(job.http, job.queue.c_str(), job.id, kJobTitle,
                                              CUPS_FORMAT_TEXT, 1);
            }) == HTTP_STATUS_CONTINUE) {
            job.streaming = true;
            job.watch(job.http);
            return write(job, job.sent);
        }
        if (PrinterFailure failure = connect(job); failure != F::none) return failure;
        asked(job, [&] { return cups.cupsCancelJob2(job.http, job.queue.c_str(), job.id, 0); });
    }
    return create(job);
}

// Makes sure that the open job is still there to take bytes, and makes it again when it is not.
PrinterFailure check(PrintJob& job, bool askAnyway) {
    const bool broken = streamBroken(job);
    if (!broken && !askAnyway) return F::none;
    JobFate fate = JobFate::waiting;
    if (PrinterFailure failure = askFate(job, fate); failure != F::none) return failure;
    if (!broken && fate == JobFate::waiting) return F::none;
    return resume(job, fate);
}

}  // namespace vm
