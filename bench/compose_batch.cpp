// Composes a fixed batch of poems, seeds 0 to N - 1, for counting instructions under
// valgrind --tool=callgrind. The bench script runs it for two batch sizes and divides the
// difference by the difference in poems, so start-up and the vocabulary load drop out.
// Usage: vm_compose_batch POEMS on|off
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/composing.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s POEMS on|off\n", argv[0]);
        return 1;
    }
    const long poems = std::strtol(argv[1], nullptr, 10);
    const std::string mode = argv[2];
    if (poems < 0 || (mode != "on" && mode != "off")) {
        std::fprintf(stderr, "usage: %s POEMS on|off\n", argv[0]);
        return 1;
    }
    vm::bench::ComposeRig rig;
    rig.setProfessional(mode == "on");
    double lines = 0;
    for (long n = 0; n < poems; ++n) {
        rig.startFromSeed(static_cast<std::uint32_t>(n));
        rig.composePoem();
        lines += rig.program().poem.lineCount;
    }
    std::printf("%ld poems, %.0f lines\n", poems, lines);
    return 0;
}
