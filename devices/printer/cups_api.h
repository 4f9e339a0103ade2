// The libcups functions the printer calls, loaded when the first byte is printed rather than at
// start-up: libcups and the thirty-odd libraries it needs take about 4 MB of resident memory,
// and most runs never print.
#pragma once

#include <cups/cups.h>

namespace vm {

// Every libcups function the printer calls, by its own name.
// clang-format off
#define VM_CUPS_FUNCTIONS(X)                                                                     \
    X(cupsCancelJob2) X(cupsCreateJob) X(cupsDoRequest) X(cupsEncryption)                        \
    X(cupsFreeDests) X(cupsFreeJobs) X(cupsGetJobs2) X(cupsGetNamedDest) X(cupsGetResponse)      \
    X(cupsGetOption) X(cupsLastError) X(cupsServer) X(cupsSetPasswordCB2) X(cupsStartDocument)   \
    X(cupsUser) X(cupsWriteRequestData) X(httpAssembleURIf) X(httpClose) X(httpConnect2)         \
    X(httpWrite2)                                                                                \
    X(httpFlushWrite) X(httpGetFd) X(httpSetTimeout) X(ippAddString) X(ippAddStrings)            \
    X(ippDelete) X(ippFindAttribute) X(ippGetBoolean) X(ippGetCount) X(ippGetInteger)            \
    X(ippGetString) X(ippNewRequest) X(ippPort)
// clang-format on

// One pointer per function, typed as <cups/cups.h> declares it.
struct CupsApi {
#define VM_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    VM_CUPS_FUNCTIONS(VM_CUPS_POINTER)
#undef VM_CUPS_POINTER
};

// Loads libcups.so.2 and all of the functions above on the first call; later calls return the
// same table. Null when the library or one of its functions cannot be loaded, and from then on.
// The library stays loaded until the program ends.
const CupsApi* cupsApi();

}  // namespace vm
