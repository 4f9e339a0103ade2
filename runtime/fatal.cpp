// The fatal stop built and raised, and each fatal place's module and address for its report.
#include "runtime/fatal.h"

#include <array>

namespace vm {

namespace {

// Both a cut and a padding width: in fatalLocation CONSOLE gains one space, while VOCABULARY, ten
// letters long, becomes VOCABULA.
constexpr std::size_t kModuleWidth = 8;

struct PlaceAddress {
    FatalPlace place;
    FatalAddress address;
};

// One row per place, in the order of the enumeration. A place keeps its address for good: a new
// place takes the next free offset of its module, and a place that goes leaves its number unused.
constexpr std::array<PlaceAddress, kFatalPlaceCount> kAddresses{{
    {FatalPlace::colourOutOfRange, {"CONSOLE", 0x0C00, 0x0010}},
    {FatalPlace::cursorOutOfRange, {"CONSOLE", 0x0C00, 0x0020}},
    {FatalPlace::fieldTooLong, {"CONSOLE", 0x0C00, 0x0030}},
    {FatalPlace::templateWithoutField, {"CONSOLE", 0x0C00, 0x0040}},
    {FatalPlace::negativeCount, {"CONSOLE", 0x0C00, 0x0050}},
    {FatalPlace::positionBeforeText, {"CONSOLE", 0x0C00, 0x0060}},
    {FatalPlace::folderMissing, {"VOCABULARY", 0x0D00, 0x0010}},
    {FatalPlace::fileMissing, {"VOCABULARY", 0x0D00, 0x0020}},
    {FatalPlace::fileStatusUnreadable, {"VOCABULARY", 0x0D00, 0x0030}},
    {FatalPlace::notAPlainFile, {"VOCABULARY", 0x0D00, 0x0040}},
    {FatalPlace::fileUnopenable, {"VOCABULARY", 0x0D00, 0x0050}},
    {FatalPlace::readPastEnd, {"VOCABULARY", 0x0D00, 0x0060}},
    {FatalPlace::tableFull, {"VOCABULARY", 0x0D00, 0x0070}},
    {FatalPlace::fileTooLarge, {"VOCABULARY", 0x0D00, 0x0080}},
    {FatalPlace::noRhymeSetPossible, {"COMPOSER", 0x0E00, 0x0010}},
    {FatalPlace::rhymeAttemptsExhausted, {"COMPOSER", 0x0E00, 0x0020}},
    {FatalPlace::phrasesExhausted, {"COMPOSER", 0x0E00, 0x0030}},
    {FatalPlace::outOfMemory, {"DRIVER", 0x0B00, 0x0010}},
}};

// Runs at compile time, because fatalAddressOf indexes the table by the place's number without
// searching. A forgotten row is caught as well as a swapped one: the array's last element is then
// zero-filled, so its place reads as number 0 at a higher index.
constexpr bool everyRowInItsPlace() {
    for (std::size_t i = 0; i < kAddresses.size(); ++i) {
        if (static_cast<std::size_t>(kAddresses[i].place) != i) return false;
    }
    return true;
}
static_assert(everyRowInItsPlace(), "the rows of kAddresses follow the order of FatalPlace");

}  // namespace

// The place must be a real one: FatalPlace::count, which a FatalStop holds by default, would index
// one past the last row.
FatalAddress fatalAddressOf(FatalPlace place) {
    return kAddresses[static_cast<std::size_t>(place)].address;
}

std::string fatalLocation(FatalPlace place) {
    const FatalAddress address = fatalAddressOf(place);
    std::string module(address.module.substr(0, kModuleWidth));
    module.resize(kModuleWidth, ' ');
    const auto hex4 = [](std::uint16_t value) {
        // Filled from the right, lowest four bits first, so leading zeros stay: 0x0C00 puts 0, 0,
        // C and 0 into digits 3 down to 0, giving "0C00".
        std::string digits(4, '0');
        for (int i = 3; i >= 0; --i, value = static_cast<std::uint16_t>(value >> 4))
            digits[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
        return digits;
    };
    return " in module " + module + " at address " + hex4(address.segment) + ":" +
           hex4(address.offset);
}

namespace {
// One ending for the whole program; while it is null, stops are thrown.
FatalEnding fatalEnding = nullptr;
}  // namespace

void setFatalEnding(FatalEnding ending) { fatalEnding = ending; }

FatalStop fatalStopAt(const std::string& message, FatalPlace place) {
    return FatalStop{message, fatalLocation(place), place};
}

FatalStop outOfMemoryStop() { return fatalStopAt("Out of memory", FatalPlace::outOfMemory); }

void raiseFatalStop(const FatalStop& stop) {
    // The ending must not return: if it did, control would fall through to the throw, which also
    // keeps this function's noreturn promise when no ending is set.
    if (fatalEnding != nullptr) fatalEnding(stop);
    throw stop;
}

void fatalStop(const std::string& message, FatalPlace place) {
    raiseFatalStop(fatalStopAt(message, place));
}

}  // namespace vm
