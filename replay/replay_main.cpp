// versimacchinatore-replay: runs the whole program on in-memory devices and prints its report.
#include <cstdio>
#include <iostream>
#include <memory>

#include "driver/driver.h"
#include "driver/program.h"
#include "replay/replay_devices.h"
#include "replay/replay_options.h"

int main(int argc, char** argv) {
    vm::ReplayScript script;
    std::string error;
    if (!vm::parseReplayOptions(std::vector<std::string>(argv + 1, argv + argc), script, error)) {
        std::cerr << "versimacchinatore-replay: " << error << "\n";
        return 1;
    }
    vm::ReplayDevices devices(script);
    auto program = std::make_unique<vm::Program>();
    int status;
    try {
        status = vm::runProgram(*program, devices);
    } catch (const vm::PowerOff&) {
        devices.printerRelease();
        status = 3;
    }
    std::cout << vm::replayReport(program->console, devices, status);
    return 0;
}
