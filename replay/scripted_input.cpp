// The scripted clock and keys, poll by poll, and the power-off once the polls are spent.
#include "replay/scripted_input.h"

#include <algorithm>

#include "device_interface/devices.h"

namespace vm {

ScriptedInput::ScriptedInput(ReplayScript script) : script_(std::move(script)) {}

std::string ScriptedInput::pollKey() {
    if (poweredOff()) throw PowerOff{};
    ++polls_;
    // New keys queue behind those still waiting, and each poll takes one: two keys scripted for
    // poll 5 come out at polls 5 and 6.
    auto [first, last] = script_.keys.equal_range(polls_);
    for (auto it = first; it != last; ++it) queue_.push_back(it->second);
    if (queue_.empty()) return {};
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    return key;
}

long ScriptedInput::idlePolls(long most) {
    if (poweredOff()) throw PowerOff{};
    if (!queue_.empty()) return 0;
    long empty = std::min(most, script_.maxPolls - polls_);
    auto next = script_.keys.upper_bound(polls_);
    // Stops one short of the next key: with 3 polls made and a key at poll 10, at most 6 are
    // skipped, leaving poll 10 to pollKey.
    if (next != script_.keys.end()) empty = std::min(empty, next->first - 1 - polls_);
    polls_ += empty;
    return empty;
}

long ScriptedInput::pollsUntilClockMoves(std::int32_t hundredths) const {
    if (script_.tick == 0) return kNeverPolls;
    // Rounded up: 10 hundredths at tick 4 take 3 readings.
    return (hundredths + script_.tick - 1) / script_.tick;
}

std::int32_t ScriptedInput::clockHundredths() {
    // Multiplied in 64 bits so that long runs do not overflow, then wrapped at midnight.
    const std::int64_t reading =
        (script_.clockStart + static_cast<std::int64_t>(readings_) * script_.tick) %
        kHundredthsPerDay;
    ++readings_;
    return static_cast<std::int32_t>(reading);
}

}  // namespace vm
