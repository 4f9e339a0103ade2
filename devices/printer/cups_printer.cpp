// The real printer's job on the default destination through libcups: connecting, starting,
// writing, and each failure's message.
#include "devices/printer/cups_printer.h"

#include <cups/cups.h>

#include "devices/printer/cups_api.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <vector>

namespace vm {

namespace {

const char* const kUnavailable = "Device unavailable";
const char* const kTimeout = "Device timeout";
const char* const kOutOfPaper = "Out of paper";
const char* const kFault = "Device fault";
const char* const kPermission = "Permission denied";
const char* const kIoError = "Device I/O error";

// How long the spooler may take to accept the connection, in milliseconds, and then to answer a
// request or take a block of the document.
constexpr int kConnectTimeoutMs = 5000;
constexpr std::chrono::seconds kAnswerTimeout{10};
// The answer is waited for in slices of this many seconds, so that an interruption ends the wait
// within one slice.
constexpr double kWaitSliceSeconds = 0.1;

using Clock = std::chrono::steady_clock;

// The job's and the document's name in the spooler's queue; never taken from the poem.
const char* const kJobTitle = "versimacchinatore";

// The spooler may ask for a password; the terminal belongs to the poem screen, so no prompt is
// ever shown and the request ends as refused.
const char* refusePassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

std::string messageForIpp(ipp_status_t status) {
    switch (status) {
        case IPP_STATUS_ERROR_NOT_FOUND:
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
            return kUnavailable;
        case IPP_STATUS_ERROR_BUSY:
        case IPP_STATUS_ERROR_TIMEOUT:
            return kTimeout;
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return kPermission;
        case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
            return kFault;
        default:
            return kIoError;
    }
}

std::string messageForHttp(http_status_t status) {
    switch (status) {
        case HTTP_STATUS_UNAUTHORIZED:
        case HTTP_STATUS_FORBIDDEN:
        case HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED:
            return kPermission;
        case HTTP_STATUS_NOT_FOUND:
        case HTTP_STATUS_SERVICE_UNAVAILABLE:
            return kUnavailable;
        case HTTP_STATUS_REQUEST_TIMEOUT:
            return kTimeout;
        default:
            return kIoError;
    }
}

// Physical faults that devices report as bare keywords. The spooler's own bare keywords
// ("paused", "connecting-to-device", ...) are conditions, not faults, so a bare keyword alone does
// not mean an error here.
bool isBareFault(std::string_view keyword) {
    static const char* const kFaults[] = {"media-jam",       "cover-open",          "door-open",
                                          "interlock-open",  "marker-supply-empty", "toner-empty",
                                          "output-area-full"};
    for (const char* fault : kFaults) {
        if (keyword == fault) return true;
    }
    return false;
}

// The message for a destination that cannot take a job now, or "" when it can. A reason keyword
// may carry the severity suffix -error, -warning or -report.
std::string conditionMessage(int state, const std::vector<std::string>& reasons, bool accepting) {
    bool fault = state == IPP_PSTATE_STOPPED;
    bool offline = false;
    for (const std::string& reason : reasons) {
        std::string_view keyword = reason;
        std::string_view severity;
        for (std::string_view suffix : {"-error", "-warning", "-report"}) {
            if (keyword.size() > suffix.size() && keyword.ends_with(suffix)) {
                severity = suffix;
                keyword.remove_suffix(suffix.size());
                break;
            }
        }
        if ((keyword == "media-empty" || keyword == "media-needed") && severity != "-report") {
            return kOutOfPaper;
        }
        if (severity == "-error" || (severity.empty() && isBareFault(keyword))) {
            fault = true;
        } else if (keyword == "offline") {
            offline = true;
        }
    }
    if (fault) return kFault;
    // A queue that refuses new jobs is the spooler's write protection.
    if (!accepting) return kPermission;
    // Off line without an error: the device is not ready to print.
    if (offline) return kTimeout;
    return "";
}

// One run's print job and the connection its document streams over.
struct Stream {
    const CupsApi* cups;     // libcups; null when it could not be loaded, and then nothing is sent
    http_t* http = nullptr;  // the connection the document streams over
    std::string queue;       // the destination's name
    int id = 0;              // the spooler's job id, 0 until the job exists
    bool timedOut = false;   // the spooler let a wait run out, or it was interrupted, since
                             // the last connect
    std::string sent;        // every byte of the job so far, to send again if the stream breaks
    std::string failure;     // the first failure; the job takes nothing more after it
    int* interrupt;          // set from outside to end the waits; null when nothing does
    Clock::time_point waitStarted;  // when the present wait for the spooler began
    Clock::time_point lastSlice;    // when the last slice of a wait ran out without an answer

    Stream(const CupsApi* library, int* interruption) : cups(library), interrupt(interruption) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { disconnect(); }

    void disconnect() {
        if (http != nullptr) cups->httpClose(http);
        http = nullptr;
    }

    // The message for a failed IPP request on this connection.
    std::string ippFailure() const {
        return timedOut ? kTimeout : messageForIpp(cups->cupsLastError());
    }
    std::string httpFailure(http_status_t status) const {
        if (timedOut) return kTimeout;
        return status == HTTP_STATUS_ERROR ? messageForIpp(cups->cupsLastError())
                                           : messageForHttp(status);
    }
};

// Called by libcups each time a slice of a wait runs out without an answer: the wait goes on
// until the spooler has been silent for the whole answer time, or until it is interrupted.
int noteSilence(http_t*, void* data) {
    Stream& job = *static_cast<Stream*>(data);
    const Clock::time_point now = Clock::now();
    // A slice that ran out long after the last one belongs to a new wait: the spooler answered
    // in between.
    if (now - job.lastSlice > std::chrono::duration<double>(2 * kWaitSliceSeconds)) {
        job.waitStarted = now - std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(kWaitSliceSeconds));
    }
    job.lastSlice = now;
    if ((job.interrupt == nullptr || *job.interrupt == 0) &&
        now - job.waitStarted < kAnswerTimeout) {
        return 1;  // wait on
    }
    job.timedOut = true;
    return 0;  // give up the wait
}

// Connects to the spooler named by the environment or the client configuration (CUPS_SERVER
// first), with a bounded wait for the connection and for every answer.
std::string connect(Stream& job) {
    const CupsApi& cups = *job.cups;
    job.disconnect();
    job.timedOut = false;
    const auto start = std::chrono::steady_clock::now();
    errno = 0;
    job.http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                 cups.cupsEncryption(), 1, kConnectTimeoutMs, job.interrupt);
    if (job.http == nullptr) {
        const auto waited = std::chrono::steady_clock::now() - start;
        const bool ranOut =
            errno == ETIMEDOUT || waited >= std::chrono::milliseconds(kConnectTimeoutMs);
        return ranOut ? kTimeout : kUnavailable;
    }
    cups.httpSetTimeout(job.http, kWaitSliceSeconds, noteSilence, &job);
    return "";
}

// Finds the default destination and checks that it can take a job now.
std::string findDestination(Stream& job) {
    const CupsApi& cups = *job.cups;
    cups_dest_t* dest = cups.cupsGetNamedDest(job.http, nullptr, nullptr);
    if (dest == nullptr) {
        if (job.timedOut) return kTimeout;
        const std::string message = messageForIpp(cups.cupsLastError());
        return message == kPermission ? message : kUnavailable;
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
    ipp_t* response = cups.cupsDoRequest(job.http, request, "/");  // takes the request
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
    return conditionMessage(state, reasons, accepting);
}

// Hands bytes to the spooler at once, not only into the connection's buffer, so that they are
// spooled even if the program is killed before the job is finished.
std::string write(Stream& job, std::string_view bytes) {
    const CupsApi& cups = *job.cups;
    if (!bytes.empty()) {
        const http_status_t status =
            cups.cupsWriteRequestData(job.http, bytes.data(), bytes.size());
        if (status != HTTP_STATUS_CONTINUE) return job.httpFailure(status);
    }
    if (cups.httpFlushWrite(job.http) < 0) return job.timedOut ? kTimeout : kIoError;
    return "";
}

// Opens a new job on a new connection and sends it everything this run has printed so far.
std::string start(Stream& job) {
    const CupsApi& cups = *job.cups;
    const int previous = job.id;
    job.id = 0;
    if (std::string failure = connect(job); !failure.empty()) return failure;
    if (previous != 0) {
        // The job the spooler took earlier waits for its document still; it takes it again even
        // when the queue has since been stopped or has stopped taking new jobs, so the lines
        // already printed are not lost to that change.
        if (cups.cupsStartDocument(job.http, job.queue.c_str(), previous, kJobTitle,
                                   CUPS_FORMAT_TEXT, 1) == HTTP_STATUS_CONTINUE) {
            job.id = previous;
            return write(job, job.sent);
        }
        if (std::string failure = connect(job); !failure.empty()) return failure;
    }
    if (std::string failure = findDestination(job); !failure.empty()) return failure;
    if (previous != 0) cups.cupsCancelJob2(job.http, job.queue.c_str(), previous, 0);
    job.id = cups.cupsCreateJob(job.http, job.queue.c_str(), kJobTitle, 0, nullptr);
    if (job.id == 0) return job.ippFailure();
    const http_status_t status =
        cups.cupsStartDocument(job.http, job.queue.c_str(), job.id, kJobTitle, CUPS_FORMAT_TEXT, 1);
    if (status != HTTP_STATUS_CONTINUE) {
        // A job without its document would wait in the queue for one.
        std::string failure = job.httpFailure(status);
        connect(job);
        if (job.http != nullptr) cups.cupsCancelJob2(job.http, job.queue.c_str(), job.id, 0);
        job.id = 0;
        return failure;
    }
    return write(job, job.sent);
}

// The spooler says nothing while a document streams in; anything to read on the socket (an early
// answer, or the end of the connection after the spooler's idle timeout) means this stream can
// take no more.
bool streamBroken(const Stream& job) {
    if (job.http == nullptr) return true;
    char byte = 0;
    if (recv(job.cups->httpGetFd(job.http), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

}  // namespace

struct CupsPrinter::Job : Stream {
    using Stream::Stream;
};

CupsPrinter::~CupsPrinter() { release(); }

CupsPrinter::CupsPrinter(int* interrupt) : interrupt_(interrupt) {}

void CupsPrinter::beginWaits() {
    if (interrupt_ != nullptr) *interrupt_ = 0;
}

std::string CupsPrinter::send(std::string_view bytes) {
    beginWaits();
    if (!job_) {
        // libcups is loaded here, by the run's first byte; a run that never prints never maps it.
        const CupsApi* cups = cupsApi();
        job_ = std::make_unique<Job>(cups, interrupt_);
        if (cups == nullptr) {
            job_->failure = kUnavailable;
        } else {
            cups->cupsSetPasswordCB2(refusePassword, nullptr);
            job_->failure = start(*job_);
        }
    } else if (job_->failure.empty() && streamBroken(*job_)) {
        job_->failure = start(*job_);
    }
    if (!job_->failure.empty()) return job_->failure;
    job_->failure = write(*job_, bytes);
    if (!job_->failure.empty()) return job_->failure;
    job_->sent.append(bytes);
    return "";
}

void CupsPrinter::release() {
    if (!job_) return;
    beginWaits();
    if (job_->id != 0 && job_->failure.empty() && streamBroken(*job_)) job_->failure = start(*job_);
    if (job_->id != 0 && job_->http != nullptr) {
        job_->cups->cupsFinishDocument(job_->http, job_->queue.c_str());
    }
    job_.reset();
}

}  // namespace vm
