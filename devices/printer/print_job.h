// One print job on the spooler and the connection its document streams over, and what is done
// with it: connecting, creating it on the default destination, writing its bytes, asking what
// became of it and making it again when the spooler lost it; every request within its deadline
// (spooler_request.h).
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "device_interface/device_pace.h"
#include "devices/printer/cups_api.h"
#include "devices/printer/spooler_answers.h"
#include "devices/printer/spooler_request.h"

namespace vm {

// The job's and the document's name in the spooler's queue; never taken from the poem.
inline const char* const kJobTitle = "versimacchinatore";

// What became of a job the spooler was given.
enum class JobFate {
    waiting,    // it is still there, waiting for its document or printing
    lost,       // the spooler no longer knows it, aborted it, or ended it without our document
    cancelled,  // someone cancelled it
};

// One job and the connection its document streams over.
struct PrintJob {
    const CupsApi* cups;     // libcups; null when it could not be loaded, and then nothing is sent
    http_t* http = nullptr;  // the connection the document streams over
    std::string queue;       // the destination's name
    int id = 0;              // the spooler's job id, 0 until the job exists
    bool timedOut = false;   // the spooler let a wait run out, or it was interrupted, since
                             // the last connect
    std::string sent;        // every byte of the job so far, to send again if the stream breaks
    PrinterFailure failure =
        PrinterFailure::none;  // the first failure; the job takes nothing more after it
    bool cutShort = false;     // the failure came of an interruption, not of the spooler
    int* interrupt;            // set from outside to end the waits; null when nothing does
    int* cut;  // where the descriptor of the connection waited on is kept; may be null
    const std::function<void()>* slowNotice = nullptr;  // while releasing: said after a second
    MonotonicClock::time_point releaseStarted;
    MonotonicClock::time_point lastTaken;  // when bytes were last taken
    RequestWatch request;                  // the deadline of the request under way
    std::time_t unansweredSince = 0;  // when a request for a job went unanswered (0: none did)

    PrintJob(const CupsApi* library, int* interruption, int* cutHere)
        : cups(library), interrupt(interruption), cut(cutHere) {}
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob() { disconnect(); }

    void watch(http_t* connection) {
        const int descriptor = connection != nullptr ? cups->httpGetFd(connection) : -1;
        if (cut != nullptr) *cut = descriptor;
        request.descriptor = descriptor;
    }
    void disconnect() {
        // The descriptor goes before the connection does: it may be reused at once.
        if (cut != nullptr) *cut = -1;
        request.descriptor = -1;
        if (http != nullptr) cups->httpClose(http);
        http = nullptr;
    }

    // The failure of an IPP request on this connection.
    PrinterFailure ippFailure() const {
        return timedOut ? PrinterFailure::timeout : failureForIpp(cups->cupsLastError());
    }
    PrinterFailure httpFailure(http_status_t status) const {
        if (timedOut) return PrinterFailure::timeout;
        return status == HTTP_STATUS_ERROR ? failureForIpp(cups->cupsLastError())
                                           : failureForHttp(status);
    }
};

// Makes one request to the spooler, `call`, within its deadline: a request whose deadline passed
// leaves the job timed out.
template <typename Call>
auto asked(PrintJob& job, Call call) -> decltype(call()) {
    struct Ended {
        PrintJob& job;
        ~Ended() {
            if (job.request.passed) job.timedOut = true;
        }
    };
    const Ended ended{job};
    const SpoolerRequest request(job.request);
    return call();
}

// The job's own connection, made anew.
PrinterFailure connect(PrintJob& job);

// Hands bytes to the spooler at once, not only into the connection's buffer, so that they are
// spooled even if the program is killed before the job is finished.
PrinterFailure write(PrintJob& job, std::string_view bytes);

// A new job on the default destination, connected already, which is sent every byte the job
// holds so far.
PrinterFailure create(PrintJob& job);

// Cancels the jobs that a request cut short may have made on the queue: this user's jobs of the
// program's title made since that request that hold nothing yet. Only such a request's job
// fits that description, but for one of another run of the program by the same user begun
// within the same second and not yet sent its first line.
void cancelUnanswered(PrintJob& job, const std::string& queue, std::time_t since);

// The job's document is sent again on a new connection: into the same job while the spooler
// keeps it waiting, otherwise into a new job. A job cancelled on purpose is not made again.
PrinterFailure resume(PrintJob& job, JobFate fate);

// Makes sure that the open job is still there to take bytes, and makes it again when it is not.
PrinterFailure check(PrintJob& job, bool askAnyway);

}  // namespace vm
