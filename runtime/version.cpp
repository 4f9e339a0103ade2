// The version the build gives the program.
#include "runtime/version.h"

namespace vm {

std::string_view programVersion() { return VM_VERSION; }

}  // namespace vm
