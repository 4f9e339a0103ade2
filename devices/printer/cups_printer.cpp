// The real printer: one job at a time on the default destination, the bytes of a lost job kept
// for the next, and the end of the run.
#include "devices/printer/cups_printer.h"

#include <cups/cups.h>

#include <chrono>
#include <string>
#include <string_view>

#include "devices/printer/cups_api.h"
#include "devices/printer/print_job.h"
#include "devices/printer/spooler_answers.h"

namespace vm {

namespace {

using F = PrinterFailure;
using Job = PrintJob;

// A send that comes this long after the last bytes were taken (a new print command, not the
// next line of the same one) first asks the spooler whether the job is still there: a job
// cancelled meanwhile takes the bytes of its open document without a word.
constexpr std::chrono::milliseconds kQuietBeforeCheck{300};
// The printer's line end, with which every print command ends its last line.
constexpr std::string_view kLineEnd = "\r\n";

// The spooler may ask for a password; the terminal belongs to the poem screen, so no prompt is
// ever shown and the request ends as refused.
const char* refusePassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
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
                asked(*job_, [&] {
                    return cups->cupsCancelJob2(job_->http, leftQueue_.c_str(), leftId_, 0);
                });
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

PrinterFailure CupsPrinter::finishJob(bool endLine) {
    Job& job = *job_;
    if (job.cutShort) {
        // An ending signal cut the job's last request short. No signal cuts the waits here, at
        // the end of the run: the job is finished as it stands, and a job that the cut request
        // was to make for bytes it holds is made now.
        job.cutShort = false;
        job.failure = F::none;
        job.timedOut = false;
        if (job.id == 0 && !job.sent.empty()) {
            if (PrinterFailure failure = connect(job); failure != F::none) return failure;
            if (PrinterFailure failure = create(job); failure != F::none) return failure;
        }
    }
    if (job.failure != F::none || job.id == 0) return job.failure;
    if (job.sent.empty()) {
        // A job that took no byte (an ending signal came before its first) is cancelled rather
        // than printed empty.
        if (connect(job) == F::none) {
            asked(job, [&job] {
                return job.cups->cupsCancelJob2(job.http, job.queue.c_str(), job.id, 0);
            });
        }
        job.id = 0;
        return F::none;
    }
    if (job.ended) {
        // The whole document went out, and an ending signal cut the wait for the spooler's
        // answer: the spooler has it, unless it lost the job meanwhile.
        JobFate fate = JobFate::waiting;
        if (PrinterFailure failure = askFate(job, fate); failure != F::none) return failure;
        if (fate == JobFate::cancelled) return F::cancelled;
        if (fate != JobFate::lost) return F::none;
        job.ended = false;
        if (PrinterFailure failure = resume(job, fate); failure != F::none) return failure;
    }
    // A finished document can still come to nothing: the spooler lost the job meanwhile, or it
    // was cancelled, and the answer to the document says so only now, if at all.
    if (PrinterFailure failure = check(job, true); failure != F::none) return failure;
    if (endLine && !job.sent.ends_with(kLineEnd)) {
        if (PrinterFailure failure = write(job, kLineEnd); failure != F::none) return failure;
        job.sent += kLineEnd;
    }
    // The document's last chunk, then the spooler's answer to the whole document: a document
    // without an answer (the spooler gone meanwhile) is not known to be printed.
    const std::string resource = "/printers/" + job.queue;
    const auto finish = [&job, &resource] {
        job.cups->httpWrite2(job.http, "", 0);
        // The document is whole: now its answer is waited for, which an ending signal cuts.
        job.streaming = false;
        job.ended = true;
        job.watch(job.http);
        ipp_t* answer = job.cups->cupsGetResponse(job.http, resource.c_str());
        const bool answered = answer != nullptr;
        job.cups->ippDelete(answer);
        return answered;
    };
    bool answered = asked(job, finish);
    if (job.timedOut) return F::timeout;
    ipp_status_t status = job.cups->cupsLastError();
    if (answered && status == IPP_STATUS_ERROR_NOT_FOUND) {
        // Gone between the question and the end of its document.
        JobFate fate = JobFate::lost;
        job.ended = false;
        if (PrinterFailure failure = resume(job, fate); failure != F::none) return failure;
        answered = asked(job, finish);
        if (job.timedOut) return F::timeout;
        status = job.cups->cupsLastError();
    }
    if (!answered) return status > IPP_STATUS_OK_EVENTS_COMPLETE ? failureForIpp(status) : F::ioError;
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) return failureForIpp(status);
    return F::none;
}

PrinterFailure CupsPrinter::release() { return releaseJob(false); }

PrinterFailure CupsPrinter::releaseJob(bool endLine) {
    if (!job_) return F::none;
    beginWaits();
    // A release that an ending signal cut short starts again at the end of the run.
    if (job_->slowNotice == nullptr || job_->cutShort) {
        job_->slowNotice = &slowNotice_;
        job_->releaseStarted = MonotonicClock::now();
    }
    PrinterFailure failure = finishJob(endLine);
    if (failure != F::none && job_->interrupted()) {
        // An ending signal cut the release short: the job stays as it stands, for the end of the
        // run to finish, where no signal cuts the waits.
        job_->cutShort = true;
        endWaits();
        return F::timeout;
    }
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
    }
    job_.reset();
    endWaits();
    return failure;
}

PrinterFailure CupsPrinter::finishRun() {
    finished_ = true;
    // A job still open now is that of a print command cut short (by an ending signal, say): a
    // line it left unfinished is ended, so that the printed lines stay whole and the next job
    // starts at column 0 as every job does.
    PrinterFailure failure = releaseJob(true);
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
                    asked(job, [&] {
                        return cups->cupsCancelJob2(job.http, leftQueue_.c_str(), leftId_, 0);
                    });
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

namespace {

std::size_t linesOf(const std::string& bytes) {
    std::size_t lines = 0;
    for (std::size_t at = bytes.find(kLineEnd); at != std::string::npos;
         at = bytes.find(kLineEnd, at + kLineEnd.size())) {
        ++lines;
    }
    return lines;
}

}  // namespace

std::size_t CupsPrinter::linesNotPrinted() const { return linesOf(kept_); }

std::size_t CupsPrinter::linesToFinish() const {
    return linesOf(kept_) + (job_ ? linesOf(job_->sent) : 0);
}

}  // namespace vm
