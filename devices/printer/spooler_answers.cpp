// What the spooler's answers mean: IPP and HTTP statuses and destination states as failures.
#include "devices/printer/spooler_answers.h"

#include <string_view>

namespace vm {

namespace {

using F = PrinterFailure;

// Physical faults that devices report as bare keywords. The spooler's own bare keywords
// ("paused", "connecting-to-device", ...) are conditions, not faults, so a bare keyword alone does
// not mean an error here.
bool isBareFault(std::string_view keyword) {
    static const char* const kFaults[] = {"media-jam",       "cover-open",          "door-open",
                                          "interlock-open",  "marker-supply-empty", "toner-empty",
                                          "output-area-full"};
    for (const char* fault : kFaults) {
        if (keyword == fault) return true;
    }
    return false;
}

}  // namespace

PrinterFailure failureForIpp(ipp_status_t status) {
    switch (status) {
        case IPP_STATUS_ERROR_NOT_FOUND:
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
            return F::unavailable;
        case IPP_STATUS_ERROR_BUSY:
        case IPP_STATUS_ERROR_TIMEOUT:
            return F::timeout;
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return F::permission;
        case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
            return F::fault;
        default:
            return F::ioError;
    }
}

PrinterFailure failureForHttp(http_status_t status) {
    switch (status) {
        case HTTP_STATUS_UNAUTHORIZED:
        case HTTP_STATUS_FORBIDDEN:
        case HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED:
            return F::permission;
        case HTTP_STATUS_NOT_FOUND:
        case HTTP_STATUS_SERVICE_UNAVAILABLE:
            return F::unavailable;
        case HTTP_STATUS_REQUEST_TIMEOUT:
            return F::timeout;
        default:
            return F::ioError;
    }
}

PrinterFailure conditionFailure(int state, const std::vector<std::string>& reasons,
                                bool accepting) {
    bool fault = state == IPP_PSTATE_STOPPED;
    bool offline = false;
    for (const std::string& reason : reasons) {
        std::string_view keyword = reason;
        std::string_view severity;
        for (std::string_view suffix : {"-error", "-warning", "-report"}) {
            if (keyword.size() > suffix.size() && keyword.ends_with(suffix)) {
                severity = suffix;
                keyword.remove_suffix(suffix.size());
                break;
            }
        }
        if ((keyword == "media-empty" || keyword == "media-needed") && severity != "-report") {
            return F::outOfPaper;
        }
        if (severity == "-error" || (severity.empty() && isBareFault(keyword))) {
            fault = true;
        } else if (keyword == "offline") {
            offline = true;
        }
    }
    if (fault) return F::fault;
    // A queue that refuses new jobs is the spooler's write protection.
    if (!accepting) return F::permission;
    // Off line without an error: the device is not ready to print.
    if (offline) return F::timeout;
    return F::none;
}

}  // namespace vm
