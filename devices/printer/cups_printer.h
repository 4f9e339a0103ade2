// The real line printer: the default destination of the print spooler, reached through libcups,
// which is loaded by the first byte sent (cups_api.h); without it the printer is unavailable.
// The bytes sent between two releases go into one plain-text job, which is created by the first
// of them and finished by release(), so the lines already sent are printed even when the program
// stops early. A job that the spooler loses (a crash, a deleted queue) is made again with every
// byte it held, in a new job: a line once printed is not lost. A job cancelled on purpose is not
// made again.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "device_interface/devices.h"

namespace vm {

struct PrintJob;

class CupsPrinter {
public:
    // `interrupt`, when given, ends any wait for the spooler once it is set during the wait; a
    // send or release that it ends fails as a timeout, and leaves the job as it stands for the
    // next release to finish (at the end of the run, where nothing sets it). Each send and
    // release clears it first, so that only what happens during it counts. Two things it never
    // cuts short: the request that makes a job, whose answer alone names the job, and the
    // document's bytes, which wait for nothing. `cut`, when given, is kept holding the
    // descriptor of the connection being waited on (-1 between the calls and while a document
    // streams), for a signal handler to shut it down: a wait inside libcups that restarts after
    // a signal then ends at once too.
    explicit CupsPrinter(int* interrupt = nullptr, int* cut = nullptr);
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;
    ~CupsPrinter();  // finishes the run, unless finishRun did, without the slow-wait notice

    // Sends bytes into the open job, opening one first when there is none: its document then
    // starts with the bytes of any lost job that no job holds yet. Returns why the bytes were
    // not taken, if they were not.
    PrinterFailure send(std::string_view bytes);
    // Finishes the job so nothing sent is lost; the next send opens a new one. Returns why the
    // job could not be finished; its bytes are then kept for the next job, unless it was
    // cancelled on purpose. Harmless when nothing was sent or when called twice.
    PrinterFailure release();
    // The end of the run: release(), the last line of a job still open ended first, then bytes
    // still kept from a lost job go into a job of their own. Returns the first failure. Nothing
    // should be sent after it.
    PrinterFailure finishRun();
    // The printed lines that no job holds (their job was lost and no new one could be made).
    std::size_t linesNotPrinted() const;
    // The printed lines that the end of the run is still to finish or send again: those of an
    // open job and those that no job holds.
    std::size_t linesToFinish() const;
    // Called once in a release when the spooler has kept it waiting for a second.
    void onSlowRelease(std::function<void()> notice);

private:
    void beginWaits();
    void endWaits();
    PrinterFailure releaseJob(bool endLine);
    PrinterFailure finishJob(bool endLine);

    std::unique_ptr<PrintJob> job_;    // null until the first byte is sent, and again after release
    std::string kept_;                 // the bytes of a lost job that no new job holds yet
    std::string leftQueue_;            // the queue of a job left without its document, and its id,
    int leftId_ = 0;                   // which is cancelled once the spooler can be reached again
    std::string unansweredQueue_;      // the queue of a request for a job that went unanswered,
    std::time_t unansweredSince_ = 0;  // and when it was made (0: none); see cancelUnanswered
    int* interrupt_;                   // ends the spooler's waits when set; may be null
    int* cut_;                         // where the descriptor being waited on is kept; may be null
    std::function<void()> slowNotice_;
    bool finishing_ = false;  // in finishRun: a job made for kept bytes says a slow wait too
    bool finished_ = false;   // finishRun has run: the run's end waits for the spooler once
};

}  // namespace vm
