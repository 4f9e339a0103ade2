// The real printer's job on the default destination through libcups: connecting, starting,
// writing, and each failure's message.
#include "devices/printer/cups_printer.h"

#include <cups/cups.h>

#include "devices/printer/cups_api.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <vector>

namespace vm {

namespace {

using F = PrinterFailure;
using MonotonicClock = std::chrono::steady_clock;

// How long the spooler may take to accept the connection, in milliseconds, and then to answer a
// request or take a block of the document.
constexpr int kConnectTimeoutMs = 5000;
constexpr std::chrono::seconds kAnswerTimeout{10};
// The answer is waited for in slices of this many seconds, so that an interruption ends the wait
// within one slice.
constexpr double kWaitSliceSeconds = 0.1;
// A release that waits this long for the spooler says so.
constexpr std::chrono::seconds kSlowRelease{1};
// A send that comes this long after the last bytes were taken (a new print command, not the
// next line of the same one) first asks the spooler whether the job is still there: a job
// cancelled meanwhile takes the bytes of its open document without a word.
constexpr std::chrono::milliseconds kQuietBeforeCheck{300};

// The job's and the document's name in the spooler's queue; never taken from the poem.
const char* const kJobTitle = "versimacchinatore";

// The spooler may ask for a password; the terminal belongs to the poem screen, so no prompt is
// ever shown and the request ends as refused.
const char* refusePassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

PrinterFailure failureForIpp(ipp_status_t status) {
    switch (status) {
        case IPP_STATUS_ERROR_NOT_FOUND:
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
            return F::unavailable;
        case IPP_STATUS_ERROR_BUSY:
        case IPP_STATUS_ERROR_TIMEOUT:
            return F::timeout;
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return F::permission;
        case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
            return F::fault;
        default:
            return F::ioError;
    }
}

PrinterFailure failureForHttp(http_status_t status) {
    switch (status) {
        case HTTP_STATUS_UNAUTHORIZED:
        case HTTP_STATUS_FORBIDDEN:
        case HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED:
            return F::permission;
        case HTTP_STATUS_NOT_FOUND:
        case HTTP_STATUS_SERVICE_UNAVAILABLE:
            return F::unavailable;
        case HTTP_STATUS_REQUEST_TIMEOUT:
            return F::timeout;
        default:
            return F::ioError;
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

// The failure for a destination that cannot take a job now, or none when it can. A reason
// keyword may carry the severity suffix -error, -warning or -report.
PrinterFailure conditionFailure(int state, const std::vector<std::string>& reasons,
                                bool accepting) {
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
            return F::outOfPaper;
        }
        if (severity == "-error" || (severity.empty() && isBareFault(keyword))) {
            fault = true;
        } else if (keyword == "offline") {
            offline = true;
        }
    }
    if (fault) return F::fault;
    // A queue that refuses new jobs is the spooler's write protection.
    if (!accepting) return F::permission;
    // Off line without an error: the device is not ready to print.
    if (offline) return F::timeout;
    return F::none;
}

// What became of a job the spooler was given.
enum class JobFate {
    waiting,    // it is still there, waiting for its document or printing
    lost,       // the spooler no longer knows it, aborted it, or ended it without our document
    cancelled,  // someone cancelled it
};

}  // namespace

// One job and the connection its document streams over.
struct CupsPrinter::Job {
    const CupsApi* cups;     // libcups; null when it could not be loaded, and then nothing is sent
    http_t* http = nullptr;  // the connection the document streams over
    std::string queue;       // the destination's name
    int id = 0;              // the spooler's job id, 0 until the job exists
    bool timedOut = false;   // the spooler let a wait run out, or it was interrupted, since
                             // the last connect
    std::string sent;        // every byte of the job so far, to send again if the stream breaks
    PrinterFailure failure = F::none;  // the first failure; the job takes nothing more after it
    bool cutShort = false;             // the failure came of an interruption, not of the spooler
    int* interrupt;                    // set from outside to end the waits; null when nothing does
    int* cut;  // where the descriptor of the connection waited on is kept; may be null
    const std::function<void()>* slowNotice = nullptr;  // while releasing: said after a second
    MonotonicClock::time_point releaseStarted;
    MonotonicClock::time_point waitStarted;  // when the present wait for the spooler began
    MonotonicClock::time_point lastSlice;    // when the last slice of a wait ran out unanswered
    MonotonicClock::time_point lastTaken;    // when bytes were last taken
    std::time_t unansweredSince = 0;  // when a request for a job went unanswered (0: none did)

    Job(const CupsApi* library, int* interruption, int* cutHere)
        : cups(library), interrupt(interruption), cut(cutHere) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() { disconnect(); }

    void watch(http_t* connection) {
        if (cut != nullptr) *cut = connection != nullptr ? cups->httpGetFd(connection) : -1;
    }
    void disconnect() {
        // The descriptor goes before the connection does: it may be reused at once.
        if (cut != nullptr) *cut = -1;
        if (http != nullptr) cups->httpClose(http);
        http = nullptr;
    }

    // The failure of an IPP request on this connection.
    PrinterFailure ippFailure() const {
        return timedOut ? F::timeout : failureForIpp(cups->cupsLastError());
    }
    PrinterFailure httpFailure(http_status_t status) const {
        if (timedOut) return F::timeout;
        return status == HTTP_STATUS_ERROR ? failureForIpp(cups->cupsLastError())
                                           : failureForHttp(status);
    }
};

namespace {

using Job = CupsPrinter::Job;

// Called by libcups each time a slice of a wait runs out without an answer: the wait goes on
// until the spooler has been silent for the whole answer time, or until it is interrupted.
int noteSilence(http_t*, void* data) {
    Job& job = *static_cast<Job*>(data);
    const MonotonicClock::time_point now = MonotonicClock::now();
    // A slice that ran out long after the last one belongs to a new wait: the spooler answered
    // in between.
    if (now - job.lastSlice > std::chrono::duration<double>(2 * kWaitSliceSeconds)) {
        job.waitStarted = now - std::chrono::duration_cast<MonotonicClock::duration>(
                                    std::chrono::duration<double>(kWaitSliceSeconds));
    }
    job.lastSlice = now;
    if (job.slowNotice != nullptr && now - job.releaseStarted >= kSlowRelease) {
        if (*job.slowNotice) (*job.slowNotice)();
        job.slowNotice = nullptr;
    }
    if ((job.interrupt == nullptr || *job.interrupt == 0) &&
        now - job.waitStarted < kAnswerTimeout) {
        return 1;  // wait on
    }
    job.timedOut = true;
    return 0;  // give up the wait
}

// A connection to the spooler named by the environment or the client configuration
// (CUPS_SERVER first), with a bounded wait for the connection and for every answer; null with
// the failure when there is none.
http_t* open(Job& job, PrinterFailure& failure) {
    const CupsApi& cups = *job.cups;
    const auto start = MonotonicClock::now();
    errno = 0;
    http_t* http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                     cups.cupsEncryption(), 1, kConnectTimeoutMs, job.interrupt);
    if (http == nullptr) {
        const auto waited = MonotonicClock::now() - start;
        const bool ranOut =
            errno == ETIMEDOUT || waited >= std::chrono::milliseconds(kConnectTimeoutMs);
        failure = ranOut ? F::timeout : F::unavailable;
        return nullptr;
    }
    cups.httpSetTimeout(http, kWaitSliceSeconds, noteSilence, &job);
    return http;
}

// The job's own connection, made anew.
PrinterFailure connect(Job& job) {
    job.disconnect();
    job.timedOut = false;
    PrinterFailure failure = F::none;
    job.http = open(job, failure);
    job.watch(job.http);
    return failure;
}

// Finds the default destination and checks that it can take a job now.
PrinterFailure findDestination(Job& job) {
    const CupsApi& cups = *job.cups;
    cups_dest_t* dest = cups.cupsGetNamedDest(job.http, nullptr, nullptr);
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
    return conditionFailure(state, reasons, accepting);
}

// Asks the spooler, on a connection of its own, what became of the job. Fails only when the
// spooler cannot be asked.
PrinterFailure askFate(Job& job, JobFate& fate) {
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
    ipp_t* response = cups.cupsDoRequest(http, request, "/");  // takes the request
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
    } else if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_COMPLETED) {
        // Our document was never finished, so a job that ended did not print it.
        fate = JobFate::lost;
    } else {
        fate = JobFate::waiting;
    }
    return F::none;
}

// Hands bytes to the spooler at once, not only into the connection's buffer, so that they are
// spooled even if the program is killed before the job is finished.
PrinterFailure write(Job& job, std::string_view bytes) {
    const CupsApi& cups = *job.cups;
    if (!bytes.empty()) {
        const http_status_t status =
            cups.cupsWriteRequestData(job.http, bytes.data(), bytes.size());
        if (status != HTTP_STATUS_CONTINUE) return job.httpFailure(status);
    }
    if (cups.httpFlushWrite(job.http) < 0) return job.timedOut ? F::timeout : F::ioError;
    return F::none;
}

// A new job on the default destination, connected already, which is sent every byte the job
// holds so far.
PrinterFailure create(Job& job) {
    const CupsApi& cups = *job.cups;
    job.id = 0;
    if (PrinterFailure failure = findDestination(job); failure != F::none) return failure;
    const std::time_t asked = std::time(nullptr);
    job.id = cups.cupsCreateJob(job.http, job.queue.c_str(), kJobTitle, 0, nullptr);
    if (job.id == 0) {
        // A request cut short (a signal, or a wait given up) may have made the job all the same,
        // without the answer that names it.
        if (job.timedOut || (job.interrupt != nullptr && *job.interrupt != 0)) {
            job.unansweredSince = asked;
        }
        return job.ippFailure();
    }
    const http_status_t status =
        cups.cupsStartDocument(job.http, job.queue.c_str(), job.id, kJobTitle, CUPS_FORMAT_TEXT, 1);
    if (status != HTTP_STATUS_CONTINUE) {
        // A job without its document would wait in the queue for one. It is cancelled now if the
        // spooler can be reached; otherwise it keeps its id, and the release leaves it to be
        // cancelled later.
        const PrinterFailure failure = job.httpFailure(status);
        connect(job);
        if (job.http != nullptr &&
            cups.cupsCancelJob2(job.http, job.queue.c_str(), job.id, 0) == IPP_STATUS_OK) {
            job.id = 0;
        }
        return failure;
    }
    return write(job, job.sent);
}

// Cancels the jobs that a request cut short may have made on the queue: this user's jobs of the
// program's title made since that request that hold nothing yet. Only such a request's job
// fits that description, but for one of another run of the program by the same user begun
// within the same second and not yet sent its first line.
void cancelUnanswered(Job& job, const std::string& queue, std::time_t since) {
    const CupsApi& cups = *job.cups;
    cups_job_t* jobs = nullptr;
    const int count = cups.cupsGetJobs2(job.http, &jobs, queue.c_str(), 1, CUPS_WHICHJOBS_ACTIVE);
    for (int i = 0; i < count; ++i) {
        const cups_job_t& made = jobs[i];
        const bool waiting = made.state == IPP_JSTATE_PENDING || made.state == IPP_JSTATE_HELD;
        if (waiting && made.size == 0 && made.creation_time >= since - 1 && made.title != nullptr &&
            std::string_view(made.title) == kJobTitle) {
            cups.cupsCancelJob2(job.http, queue.c_str(), made.id, 0);
        }
    }
    cups.cupsFreeJobs(count, jobs);
}

// The job's document is sent again on a new connection: into the same job while the spooler
// keeps it waiting, otherwise into a new job. A job cancelled on purpose is not made again.
PrinterFailure resume(Job& job, JobFate fate) {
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
        if (cups.cupsStartDocument(job.http, job.queue.c_str(), job.id, kJobTitle, CUPS_FORMAT_TEXT,
                                   1) == HTTP_STATUS_CONTINUE) {
            return write(job, job.sent);
        }
        if (PrinterFailure failure = connect(job); failure != F::none) return failure;
        cups.cupsCancelJob2(job.http, job.queue.c_str(), job.id, 0);
    }
    return create(job);
}

// Something to read on the document's connection (an early answer, or the end of the connection
// after the spooler's idle timeout or its crash) means that this stream can take no more: the
// spooler says nothing while a document streams in.
bool streamBroken(const Job& job) {
    if (job.http == nullptr) return true;
    char byte = 0;
    if (recv(job.cups->httpGetFd(job.http), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

// Makes sure that the open job is still there to take bytes, and makes it again when it is not.
PrinterFailure check(Job& job, bool askAnyway) {
    const bool broken = streamBroken(job);
    if (!broken && !askAnyway) return F::none;
    JobFate fate = JobFate::waiting;
    if (PrinterFailure failure = askFate(job, fate); failure != F::none) return failure;
    if (!broken && fate == JobFate::waiting) return F::none;
    return resume(job, fate);
}

}  // namespace

CupsPrinter::CupsPrinter(int* interrupt, int* cut) : interrupt_(interrupt), cut_(cut) {}

CupsPrinter::~CupsPrinter() {
    slowNotice_ = nullptr;
    if (!finished_) finishRun();
}

void CupsPrinter::onSlowRelease(std::function<void()> notice) { slowNotice_ = std::move(notice); }

void CupsPrinter::beginWaits() {
    if (interrupt_ != nullptr) *interrupt_ = 0;
    if (job_) job_->watch(job_->http);
}

void CupsPrinter::endWaits() {
    if (cut_ != nullptr) *cut_ = -1;
}

PrinterFailure CupsPrinter::send(std::string_view bytes) {
    beginWaits();
    if (!job_) {
        // libcups is loaded here, by the run's first byte; a run that never prints never maps it.
        const CupsApi* cups = cupsApi();
        job_ = std::make_unique<Job>(cups, interrupt_, cut_);
        if (finishing_) {
            job_->slowNotice = &slowNotice_;
            job_->releaseStarted = MonotonicClock::now();
        }
        job_->sent = std::move(kept_);
        kept_.clear();
        if (cups == nullptr) {
            job_->failure = F::unavailable;
        } else {
            cups->cupsSetPasswordCB2(refusePassword, nullptr);
            job_->failure = connect(*job_);
            if (job_->failure == F::none && leftId_ != 0) {
                cups->cupsCancelJob2(job_->http, leftQueue_.c_str(), leftId_, 0);
                leftId_ = 0;
            }
            if (job_->failure == F::none && unansweredSince_ != 0) {
                cancelUnanswered(*job_, unansweredQueue_, unansweredSince_);
                unansweredSince_ = 0;
            }
            if (job_->failure == F::none) job_->failure = create(*job_);
        }
    } else if (job_->failure == F::none) {
        job_->failure = check(*job_, MonotonicClock::now() - job_->lastTaken >= kQuietBeforeCheck);
    }
    if (job_->failure == F::none) job_->failure = write(*job_, bytes);
    endWaits();
    if (job_->failure != F::none) {
        job_->cutShort = interrupt_ != nullptr && *interrupt_ != 0;
        return job_->failure;
    }
    job_->sent.append(bytes);
    job_->lastTaken = MonotonicClock::now();
    return F::none;
}

PrinterFailure CupsPrinter::finishJob() {
    Job& job = *job_;
    if (job.failure != F::none || job.id == 0) return job.failure;
    // A finished document can still come to nothing: the spooler lost the job meanwhile, or it
    // was cancelled, and the answer to the document says so only now, if at all.
    if (PrinterFailure failure = check(job, true); failure != F::none) return failure;
    job.cups->cupsFinishDocument(job.http, job.queue.c_str());
    if (job.timedOut) return F::timeout;
    const ipp_status_t status = job.cups->cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        // Gone between the question and the end of its document.
        JobFate fate = JobFate::lost;
        if (PrinterFailure failure = resume(job, fate); failure != F::none) return failure;
        job.cups->cupsFinishDocument(job.http, job.queue.c_str());
        if (job.timedOut) return F::timeout;
    } else if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        return failureForIpp(status);
    }
    return F::none;
}

PrinterFailure CupsPrinter::release() {
    if (!job_) return F::none;
    beginWaits();
    if (job_->slowNotice == nullptr) {
        job_->slowNotice = &slowNotice_;
        job_->releaseStarted = MonotonicClock::now();
    }
    PrinterFailure failure = finishJob();
    const bool cutShort = job_->cutShort && failure == job_->failure;
    // A wait that was given up (the connection shut down by a signal, for one) is the spooler
    // not answering in time.
    if (failure != F::none && interrupt_ != nullptr && *interrupt_ != 0) failure = F::timeout;
    if (failure != F::none && failure != F::cancelled) {
        // The job does not hold its bytes: the next one takes them. A job that the spooler
        // still keeps waiting for its document is cancelled then, so no line prints twice.
        kept_ = std::move(job_->sent);
        if (job_->id != 0) {
            leftQueue_ = job_->queue;
            leftId_ = job_->id;
        }
        if (job_->unansweredSince != 0) {
            unansweredQueue_ = job_->queue;
            unansweredSince_ = job_->unansweredSince;
        }
        // What an interruption cut short is no failure of the printer: the bytes the job held
        // go into the next one, at the end of the run at the latest.
        if (cutShort) failure = F::none;
    }
    job_.reset();
    endWaits();
    return failure;
}

PrinterFailure CupsPrinter::finishRun() {
    finished_ = true;
    PrinterFailure failure = release();
    if (failure == F::none && !kept_.empty()) {
        finishing_ = true;
        failure = send("");
        const PrinterFailure finished = release();
        if (failure == F::none) failure = finished;
        finishing_ = false;
    }
    if ((leftId_ != 0 && kept_.empty()) || unansweredSince_ != 0) {
        // A job left without its document, whose lines no longer need it, would wait in the
        // queue for ever; so would one that a request cut short made unseen.
        if (const CupsApi* cups = cupsApi()) {
            beginWaits();
            Job job(cups, interrupt_, cut_);
            job.slowNotice = &slowNotice_;
            job.releaseStarted = MonotonicClock::now();
            if (connect(job) == F::none) {
                if (leftId_ != 0 && kept_.empty()) {
                    cups->cupsCancelJob2(job.http, leftQueue_.c_str(), leftId_, 0);
                }
                if (unansweredSince_ != 0) {
                    cancelUnanswered(job, unansweredQueue_, unansweredSince_);
                }
            }
            endWaits();
        }
        if (kept_.empty()) leftId_ = 0;
        unansweredSince_ = 0;
    }
    return failure;
}

std::size_t CupsPrinter::linesNotPrinted() const {
    std::size_t lines = 0;
    for (std::size_t at = kept_.find("\r\n"); at != std::string::npos;
         at = kept_.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines;
}

}  // namespace vm
