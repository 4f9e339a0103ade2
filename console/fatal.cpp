/*
 * Turns a message and the source place that raised it into a thrown FatalStop, its location text
 * built only from the path's last folder, the file name and the line.
 */
#include "console/fatal.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace vm {

namespace {

constexpr std::size_t kModuleWidth = 8;

// A stable 16-bit number for a source file's name (FNV-1a folded), the first half of an address.
std::uint16_t fileNumber(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

std::string fatalLocation(const SourcePlace& where) {
    std::string_view path = where.file_name();
    std::size_t slash = path.rfind('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A path without a slash leaves the folder empty, so the module prints as eight spaces.
    std::string_view folder = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    std::size_t parent = folder.rfind('/');
    if (parent != std::string_view::npos) folder = folder.substr(parent + 1);

    std::string module;
    // Longer folder names are cut: "device_interface" gives "DEVICE_I".
    for (char c : folder.substr(0, kModuleWidth)) {
        module += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    module.resize(kModuleWidth, ' ');

    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", fileNumber(file),
                  static_cast<unsigned>(where.line() & 0xFFFF));
    return " in module " + module + " at address " + address;
}

void fatalStop(const std::string& message, const SourcePlace& where) {
    throw FatalStop{message, fatalLocation(where)};
}

}  // namespace vm
