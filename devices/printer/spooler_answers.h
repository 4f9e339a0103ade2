// What the spooler's answers mean for the program: its IPP and HTTP statuses, and the state of a
// destination, each as the printer failure the print command shows.
#pragma once

#include <cups/cups.h>

#include <string>
#include <vector>

#include "device_interface/devices.h"

namespace vm {

PrinterFailure failureForIpp(ipp_status_t status);
PrinterFailure failureForHttp(http_status_t status);
// The failure for a destination that cannot take a job now, or none when it can. A reason
// keyword may carry the severity suffix -error, -warning or -report.
PrinterFailure conditionFailure(int state, const std::vector<std::string>& reasons, bool accepting);

}  // namespace vm
