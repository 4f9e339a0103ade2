/*
 * Gives the seconds since midnight from the device clock and the seconds between two readings,
 * even across one midnight: 86390 to 5 gives 15.
 */
#include "console/clock.h"

namespace vm {

namespace {

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

float timeOfDay(Clock& clock) {
    const std::int32_t hundredths = clock.devices->clockHundredths();
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

double elapsedSeconds(double now, double startTime) {
    return now < startTime ? now - startTime + kSecondsPerDay : now - startTime;
}

}  // namespace vm
