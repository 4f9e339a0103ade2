// The report: every rule broken counted and printed with its place.
#include "tools/vocab_check/report.h"

#include "charset/terminal_text.h"

#include <cstdio>
#include <string>

namespace vm {

std::string shown(const std::string& text) { return "\"" + safeText(text) + "\""; }

std::string decimal(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string percent(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", value);
    return text;
}

}  // namespace vm
