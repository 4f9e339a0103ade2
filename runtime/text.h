// Text functions on byte strings; positions count from 1.
#pragma once

#include <string>
#include <string_view>

namespace vm {

inline double textLength(std::string_view text) { return static_cast<double>(text.size()); }
std::string spaces(double n);
std::string leftPart(std::string_view text, double n);
std::string rightPart(std::string_view text, double n);
std::string midPart(std::string_view text, double position, double count);
// Changes the bytes a to z into A to Z and leaves every other byte as it is.
std::string upperCase(std::string_view text);

}  // namespace vm
