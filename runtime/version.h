// The program's version, as the title screen and --version show it: the build's project version.
#pragma once

#include <string_view>

namespace vm {

std::string_view programVersion();  // "2.1"

}  // namespace vm
