// Loading libcups and its functions by name, once, when the first byte is printed.
#include "devices/printer/cups_api.h"

#include <dlfcn.h>

#include <cstring>

namespace vm {

namespace {

// A fixed soname: the library is never named by the environment or by anything the user types.
// The loader's ordinary search path applies, as it would to a library linked at build time.
const char* const kLibrary = "libcups.so.2";

bool load(CupsApi& api) {
    // RTLD_NOW: a missing symbol deep inside libcups fails here, not in the middle of a job.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    bool complete = true;
    // A symbol's address comes back as an object pointer; its bytes are copied into the typed
    // function pointer, which on this platform has the same size and representation.
#define VM_CUPS_LOAD(name)                               \
    if (void* symbol = dlsym(library, #name)) {          \
        static_assert(sizeof api.name == sizeof symbol); \
        std::memcpy(&api.name, &symbol, sizeof symbol);  \
    } else {                                             \
        complete = false;                                \
    }
    VM_CUPS_FUNCTIONS(VM_CUPS_LOAD)
#undef VM_CUPS_LOAD
    // A library without all of them is of another make or age: none of it is used.
    if (!complete) dlclose(library);
    return complete;
}

}  // namespace

const CupsApi* cupsApi() {
    static const CupsApi* const loaded = [] {
        static CupsApi api;
        return load(api) ? &api : nullptr;
    }();
    return loaded;
}

}  // namespace vm
