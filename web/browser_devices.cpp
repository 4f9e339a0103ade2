// The browser devices: the grid passed to the page, keys and waits through the page's calls.
#include "web/browser_devices.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "device_interface/device_pace.h"
#include "device_interface/exit_status.h"

namespace vm {

namespace {

// The device pace in the page's unit, milliseconds as a double.
constexpr double kPollWaitMs = static_cast<double>(kPollTime.count());
constexpr long kScriptedPollsPerYield = 500;  // a scripted run lets the page draw this often
// The page script's side of the devices, reached through the module's "page" object; every
// call is listed, with what it takes and when it is made, in page_calls.md.
EM_JS(void, pageSendTable, (const char* table), { Module.page.table(UTF8ToString(table)); });
EM_JS(void, pageDrawRow,
      (int row, const char* text, const int* cells, const int* colours, int runs), {
          Module.page.drawRow(row, UTF8ToString(text),
                              HEAP32.subarray(cells >> 2, (cells >> 2) + runs),
                              HEAP32.subarray(colours >> 2, (colours >> 2) + runs));
      });
EM_JS(void, pageRing, (), { Module.page.ring(); });
EM_JS(int, pageTakeKey, (), { return Module.page.takeKey(); });
EM_JS(void, pageDropKeys, (), { Module.page.dropKeys(); });
// Resolves when a key is typed or after the time (never, for a negative time).
EM_ASYNC_JS(void, pageWaitForKey, (double ms), { await Module.page.waitForKey(ms); });
// The local time of day's hours, minutes, seconds and milliseconds, into parts[0] to parts[3].
EM_JS(void, pageLocalTime, (int* parts), { HEAP32.set(Module.page.localTime(), parts >> 2); });
EM_JS(void, pageShowPrint, (const char* text), { Module.page.showPrint(UTF8ToString(text)); });
EM_JS(void, pageOfferPrint, (), { Module.page.offerPrint(); });
EM_JS(void, pageTellScreen, (const char* text), { Module.page.tellScreen(UTF8ToString(text)); });
EM_JS(void, pageModes, (int professional, int automatic, int colour),
      { Module.page.modes(professional, automatic, colour); });
EM_JS(void, pageCounts, (double polls, double bells), { Module.page.counts(polls, bells); });
EM_JS(void, pageEnded, (int status), { Module.page.ended(status); });

}  // namespace

BrowserDevices::BrowserDevices(std::optional<ReplayScript> script) {
    if (script) script_.emplace(std::move(*script));
    pageSendTable(pageTable().c_str());
}

void BrowserDevices::watchModes(ModeFlagsRead flags) {
    modes_ = flags;
    tellModes();
}

void BrowserDevices::tellModes() {
    if (modes_.professional == nullptr) return;
    const bool professional = *modes_.professional != 0;
    const bool automatic = *modes_.automatic != 0;
    const bool colour = *modes_.colour != 0;
    const int now = (professional ? 1 : 0) | (automatic ? 2 : 0) | (colour ? 4 : 0);
    if (now == modesTold_) return;
    modesTold_ = now;
    pageModes(professional, automatic, colour);
}

void BrowserDevices::show(const Grid& grid) {
    // Each row is compared as a whole: only the rows that differ are drawn again.
    for (std::size_t r = 0; r < grid.size(); ++r) {
        if (drawnOnce_ && grid[r] == drawn_[r]) continue;
        std::string text;
        std::vector<int> cells, colours;
        for (const ColourRun& run : colourRuns(grid[r])) {
            text += run.text;
            cells.push_back(run.cells);
            colours.push_back(run.colour);
        }
        pageDrawRow(static_cast<int>(r), text.c_str(), cells.data(), colours.data(),
                    static_cast<int>(cells.size()));
    }
    drawn_ = grid;
    drawnOnce_ = true;
    noteShown(announcer_, grid);
    // The menu goes on after a print command: the print dialog may open.
    if (printing_) printerRelease();
}

std::string BrowserDevices::takeTypedKey() { return keyOfPageCode(pageTakeKey()); }

void BrowserDevices::announce(const Grid& grid) {
    // The modes first: the page tells the countdown's result with the screen that follows it.
    tellModes();
    std::string text = announcementAtPoll(announcer_, grid);
    if (!text.empty()) pageTellScreen(text.c_str());
}

bool BrowserDevices::counted(long pollsBefore) {
    pageCounts(static_cast<double>(polls_), static_cast<double>(bells_));
    return script_ && polls_ / kScriptedPollsPerYield != pollsBefore / kScriptedPollsPerYield;
}

std::string BrowserDevices::pollKey() {
    announce(drawn_);
    if (script_) {
        if (script_->poweredOff()) finishHere(kStatusPoweredOff);
        std::string key = script_->pollKey();
        if (counted(polls_++)) emscripten_sleep(0);
        return key;
    }
    counted(polls_++);
    if (!pending_.empty()) {
        nextPollMs_ = emscripten_get_now();
        return std::exchange(pending_, std::string());
    }
    // Each poll's wait ends 10 ms after the last one's, so that a timer that fires late shortens
    // the next wait instead of slowing the pace; after a stretch of work longer than a poll the
    // pace starts again from now.
    const double now = emscripten_get_now();
    const double onPace = nextPollMs_ + kPollWaitMs;
    nextPollMs_ = now > onPace ? now + kPollWaitMs : onPace;
    std::string key = takeTypedKey();
    if (!key.empty()) return key;
    pageWaitForKey(nextPollMs_ - now);
    return takeTypedKey();
}

long BrowserDevices::idlePolls(long most) {
    announce(drawn_);
    const long before = polls_;
    if (script_) {
        if (script_->poweredOff()) finishHere(kStatusPoweredOff);
        polls_ += script_->idlePolls(most);
        if (counted(before)) emscripten_sleep(0);
        return polls_ - before;
    }
    if (pending_.empty()) pending_ = takeTypedKey();
    if (!pending_.empty()) return 0;
    // A browser's timer takes no wait beyond about 24 days; a day of polls at a time is plenty,
    // and fewer polls than asked are always allowed.
    if (most != kNeverPolls) most = std::min(most, kDayOfPolls);
    // The polls keep the pace of pollKey's: the first ends 10 ms after the last one did.
    const double now = emscripten_get_now();
    const double onPace = nextPollMs_ + kPollWaitMs;
    const double start = (now > onPace ? now + kPollWaitMs : onPace) - kPollWaitMs;
    const double end = start + static_cast<double>(most) * kPollWaitMs;
    pageWaitForKey(most == kNeverPolls ? -1 : end - now);
    pending_ = takeTypedKey();
    long passed = most;
    if (!pending_.empty()) {
        const double polls = (emscripten_get_now() - start) / kPollWaitMs;
        passed = std::min(most, static_cast<long>(std::max(0.0, polls)));
    }
    polls_ += passed;
    nextPollMs_ = start + static_cast<double>(passed) * kPollWaitMs;
    counted(before);
    return passed;
}

long BrowserDevices::pollsUntilClockMoves(std::int32_t hundredths) {
    return script_ ? script_->pollsUntilClockMoves(hundredths) : hundredths;
}

void BrowserDevices::bell() {
    ++bells_;
    pageCounts(static_cast<double>(polls_), static_cast<double>(bells_));
    pageRing();
}

std::int32_t BrowserDevices::clockHundredths() {
    if (script_) return script_->clockHundredths();
    int parts[4] = {};
    pageLocalTime(parts);
    return clockOfLocalTime(parts[0], parts[1], parts[2], parts[3]);
}

void BrowserDevices::holdScreen(int milliseconds) {
    // The screen held is one to read: the professional mode's confirmation.
    announce(drawn_);
    if (!script_) emscripten_sleep(static_cast<unsigned>(milliseconds));
}

void BrowserDevices::awaitKeyAfterFatal() {
    announce(drawn_);
    if (script_) {
        script_->dropWaitingKeys();
        return;
    }
    emscripten_sleep(static_cast<unsigned>(kFatalPause.count()));
    pageDropKeys();
    pending_.clear();
    while (takeTypedKey().empty()) pageWaitForKey(-1);
}

PrinterFailure BrowserDevices::printerSend(std::string_view bytes) {
    if (!printing_) printArea_ = PrintArea{};
    printing_ = true;
    addPrinterBytes(printArea_, bytes);
    pageShowPrint(printAreaText(printArea_).c_str());
    return PrinterFailure::none;
}

PrinterFailure BrowserDevices::printerRelease() {
    if (!printing_) return PrinterFailure::none;
    printing_ = false;
    pageOfferPrint();
    return PrinterFailure::none;
}

void BrowserDevices::finish(int exitStatus) {
    modes_ = {};  // the program whose modes were read is gone
    printerRelease();
    announce(drawn_);
    pageCounts(static_cast<double>(polls_), static_cast<double>(bells_));
    pageEnded(exitStatus);
}

void BrowserDevices::finishHere(int exitStatus) {
    finish(exitStatus);
    emscripten_unwind_to_js_event_loop();
}

}  // namespace vm
