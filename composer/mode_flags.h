// The three modes of a run. A flag holds 0 (off) or -1 (on) and counts as on only at -1.
#pragma once

#include <cmath>

namespace vm {

inline constexpr double kOff = 0;
inline constexpr double kOn = -1;

struct ModeFlags {
    double professionalMode = kOff;  // rhyme endings one letter longer
    double autoMode = kOff;          // the archive step runs after every poem
    double colourMode = kOff;        // poem lines in a colour gradient
};

inline bool isOn(double flag) { return flag == kOn; }
// 0 becomes -1 and -1 becomes 0.
inline double toggled(double flag) { return std::fabs(flag) - 1; }

}  // namespace vm
