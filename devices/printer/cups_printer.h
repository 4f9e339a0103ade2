// The real line printer: the default destination of the print spooler, reached through libcups,
// which is loaded by the first byte sent (cups_api.h); without it the printer is
// "Device unavailable".
// Everything sent in one run goes into one plain-text job, which is created by the first byte and
// finished by release(), so the lines already sent are printed even when the program stops early.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vm {

class CupsPrinter {
public:
    // `interrupt`, when given, ends any wait for the spooler once it is set during the wait; a
    // send or release that it ends fails as "Device timeout". Each send and release clears it
    // first, so that only what happens during it counts.
    explicit CupsPrinter(int* interrupt = nullptr);
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;
    ~CupsPrinter();  // releases too

    // Sends bytes into this run's print job, creating the job on the first call. Returns "" when
    // they were taken, otherwise one of: "Device unavailable", "Device timeout", "Out of paper",
    // "Device fault", "Permission denied", "Device I/O error".
    std::string send(std::string_view bytes);
    // Finishes the job so nothing sent is lost; harmless when nothing was sent or called twice.
    void release();

private:
    void beginWaits();

    struct Job;
    std::unique_ptr<Job> job_;  // null until the first byte is sent, and again after release
    int* interrupt_;            // ends the spooler's waits when set; may be null
};

}  // namespace vm
