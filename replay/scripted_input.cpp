#include "replay/scripted_input.h"

#include "devices/devices.h"

namespace vm {

ScriptedInput::ScriptedInput(ReplayScript script) : script_(std::move(script)) {}

std::string ScriptedInput::pollKey() {
    if (polls_ >= script_.maxPolls) throw PowerOff{};
    ++polls_;
    auto [first, last] = script_.keys.equal_range(polls_);
    for (auto it = first; it != last; ++it) queue_.push_back(it->second);
    if (queue_.empty()) return {};
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    return key;
}

std::int32_t ScriptedInput::clockHundredths() {
    const std::int64_t reading =
        (script_.clockStart + static_cast<std::int64_t>(readings_) * script_.tick) % kHundredthsPerDay;
    ++readings_;
    return static_cast<std::int32_t>(reading);
}

}  // namespace vm
