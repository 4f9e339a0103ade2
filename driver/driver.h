// The program's spine: start-up once, then poem after poem until the user ends it.
#pragma once

#include "device_interface/devices.h"

namespace vm {

struct Program;

// Runs the whole program on the devices: start-up, then poem cycles until key 2 or a fatal
// stop (whose report it writes and whose key it awaits); memory that runs out is the fatal stop
// "Out of memory". Returns the exit status: 0 after key 2, 1 after a fatal stop. What standard
// error is to tell once the terminal is restored is left in the program's closingReport. Exceptions
// of the devices' own (a signal, the replay's power-off) pass through.
int runProgram(Program& program, Devices& devices);

}  // namespace vm
