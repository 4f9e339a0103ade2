// The clock: the time of day from the devices, in seconds since midnight, as the program reads
// it for the countdown, the status line and the random seed.
#pragma once

#include "device_interface/devices.h"

namespace vm {

struct Clock {
    Devices* devices = nullptr;    // where the time is read; set at start-up
    std::int32_t lastReading = 0;  // hundredths since midnight that the last reading gave
};

// The time of day in seconds, to the hundredth, rounded to single precision.
float timeOfDay(Clock& clock);
// The seconds that timeOfDay gives for a reading of so many hundredths since midnight.
float secondsOfDay(std::int32_t hundredths);

// Seconds from startTime to now on the time of day, counted across midnight.
double elapsedSeconds(double now, double startTime);

}  // namespace vm
