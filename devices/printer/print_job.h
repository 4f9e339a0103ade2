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
    printed,    // it ended after the whole of our document had gone out
    lost,       // the spooler no longer knows it, aborted it, or ended it without our document
    cancelled,  // someone cancelled it
};

// One job and the connection its document streams over.
struct PrintJob {
    const CupsApi* cups;     // libcups; null when it could not be loaded, and then nothing is sent
    http_t* http = nullptr;  // the connection the document streams over
    std::string queue;       // the destination's name
    int id = 0;              // the spooler's job id, 0 until the job exists
    bool streaming = false;  // its document is open on `http`, taking bytes
    bool ended = false;      // the whole document has gone out; the spooler's answer is to come
    bool answerAwaited = false;  // the request under way is waited for even after an ending
                                 // signal, within its deadline (AnswerAwaited)
    bool timedOut = false;   // the spooler let a wait run out, or it was interrupted, since
                             // the last connect
    std::string sent;        // every byte of the job so far, to send again if the stream breaks
    PrinterFailure failure =
        PrinterFailure::none;  // the first failure; the job takes nothing more after it
    bool cutShort = false;     // the failure came of an interruption, not of the spooler: the
                               // release finishes the job as it stands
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

    // The connection being waited on: the request's deadline cuts it, and so does an ending
    // signal, but for the connection of an open document, which no wait holds up (a document cut
    // off is printed as far as it came by some spoolers, and then could not be sent again).
    void watch(http_t* connection) {
        const int descriptor = connection != nullptr ? cups->httpGetFd(connection) : -1;
        if (cut != nullptr) *cut = connection == http && streaming ? -1 : descriptor;
        request.descriptor = descriptor;
    }
    void disconnect() {
        // The descriptor goes before the connection does: it may be reused at once.
        if (cut != nullptr) *cut = -1;
        request.descriptor = -1;
        if (http != nullptr) cups->httpClose(http);
        http = nullptr;
        streaming = false;
    }
    // Whether an ending signal has come since the send or release began.
    bool interrupted() const { return interrupt != nullptr && *interrupt != 0; }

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

// While it lives, an ending signal neither cuts the job's connection nor ends the wait for the
// spooler's answer, whose deadline still holds: for the request that makes a job, which only its
// answer names (a job made unseen would wait in the queue for ever).
class AnswerAwaited {
public:
    explicit AnswerAwaited(PrintJob& job) : job_(job) {
        if (job_.cut != nullptr) *job_.cut = -1;
        job_.answerAwaited = true;
    }
    AnswerAwaited(const AnswerAwaited&) = delete;
    AnswerAwaited& operator=(const AnswerAwaited&) = delete;
    // The library may have made the connection again meanwhile, on another descriptor.
    ~AnswerAwaited() {
        job_.answerAwaited = false;
        job_.watch(job_.http);
    }

private:
    PrintJob& job_;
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
// holds so far. An ending signal that has come before the job is asked for makes none; one that
// comes while it is made ends the call once the job is known, before its document starts.
PrinterFailure create(PrintJob& job);

// Asks the spooler, on a connection of its own, what became of the job. Fails only when the
// spooler cannot be asked.
PrinterFailure askFate(PrintJob& job, JobFate& fate);

// Cancels the jobs that a request cut short may have made on the queue: this user's jobs of the
// program's title made since that request that hold nothing yet. Only such a request's job
// fits that description, but for one of another run of the program by the same user begun
// within the same second and not yet sent its first line.
void cancelUnanswered(PrintJob& job, const std::string& queue, std::time_t since);

// The job's document is sent again on a new connection: into the same job while the spooler
// keeps it waiting, otherwise into a new job. A job cancelled on purpose is not made again.
PrinterFailure resume(PrintJob& job, JobFate fate);

// Makes sure that the open job is still there to take bytes, its document open, and makes it
// again when it is not.
PrinterFailure check(PrintJob& job, bool askAnyway);

}  // namespace vm
