// The time of day read from the devices and rounded to single precision, and elapsed seconds.
#include "runtime/clock.h"

namespace vm {

namespace {

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

float timeOfDay(Clock& clock) {
    clock.lastReading = clock.devices->clockHundredths();
    return secondsOfDay(clock.lastReading);
}

float secondsOfDay(std::int32_t hundredths) {
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

double elapsedSeconds(double now, double startTime) {
    return now < startTime ? now - startTime + kSecondsPerDay : now - startTime;
}

}  // namespace vm
