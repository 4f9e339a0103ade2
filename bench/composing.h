// One poem composed the way the poem cycle composes it, without the terminal: the console sits on
// the replay runner's in-memory devices, and the vocabulary is loaded from DATI/ in the current
// directory, so a benchmark run in the project's root uses the shipped vocabulary.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "composer/composer.h"
#include "runtime/fatal.h"
#include "driver/program.h"
#include "replay/replay_devices.h"

namespace vm::bench {

class ComposeRig {
public:
    ComposeRig() : devices_(ReplayScript{}), program_(std::make_unique<Program>()) {
        setUpConsole(program_->console, devices_);
        program_->clock.devices = &devices_;
        try {
            loadVocabulary(program_->console, program_->vocabulary, kVocabularyFolder);
        } catch (const FatalStop& stop) {
            std::fprintf(stderr, "vocabulary in DATI/ cannot be loaded: %s%s\n",
                         stop.message.c_str(), stop.location.c_str());
            std::exit(1);
        }
    }

    Program& program() { return *program_; }

    // Seed number n picks a starting state of the 24-bit random source, spread over the range.
    void startFromSeed(std::uint32_t n) { program_->random.state = (n * 2654435761u) & 0xFFFFFFu; }

    void setProfessional(bool on) { program_->modes.professionalMode = on ? kOn : kOff; }

    // Shape, stanza dealing, rhyme sets and lines, as steps 1 to 6 of the poem cycle run them
    // (the status line and each finished line are written to the in-memory console).
    // afterEachSet, when set, is called once each stanza's rhyme set is complete.
    void composePoem(const std::function<void(const RhymeSet&)>& afterEachSet = {}) {
        Program& p = *program_;
        ComposerProgress progress = progressOnPoemScreen(p);
        if (afterEachSet) {
            progress.stanzaFinished = [&p, &afterEachSet, shown = progress.stanzaFinished](
                                          double stanza, double filledStanzas) {
                afterEachSet(p.rhymes);
                shown(stanza, filledStanzas);
            };
        }
        drawPoemShape(p.random, p.clock, p.poem, p.shape, p.startTime);
        assignLinesToStanzas(p.poem, p.shape);
        handOutRhymes(p.random, p.vocabulary.words, p.modes, p.poem, p.shape, p.rhymes, progress);
        setCursor(p.console, kFirstPoemRow, 1);
        buildLines(p.random, p.vocabulary, p.poem, progress);
    }

private:
    static constexpr int kFirstPoemRow = 3;
    ReplayDevices devices_;
    std::unique_ptr<Program> program_;
};

}  // namespace vm::bench
