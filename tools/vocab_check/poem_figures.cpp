// The poems composed in the checker, and what their rhymes show.
#include "tools/vocab_check/poem_figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "composer/composer.h"
#include "replay/replay_devices.h"
#include "runtime/fatal.h"
#include "tools/vocab_check/targets.h"

namespace vm {

namespace {

// Composes a fixed number of trial poems in each mode by calling the composer's own steps, and
// measures how varied their rhymes are. Each poem gets its own replayed clock and a random source
// seeded from it, so its number and the mode decide the input it starts from. The last word of
// each finished line is cut back out of the text, and its ending is tallied across the mode and
// within the poem. The figures are then held to their targets, except for a mode in which the
// composer stopped with a fatal error, which is reported as a fault instead.
std::string endingOf(const std::string& word, std::size_t letters) {
    return word.size() <= letters ? word : word.substr(word.size() - letters);
}

// exp of the entropy of how often each ending comes.
double effectiveCount(const std::map<std::string, long long>& counts) {
    long long all = 0;
    for (const auto& [ending, n] : counts) all += n;
    // Without endings there is nothing to divide by, and the count is 0. Otherwise each n is at
    // least 1, since an entry appears only when it is first counted, so the logarithm below is
    // finite.
    if (all == 0) return 0;
    double entropy = 0;
    for (const auto& [ending, n] : counts) {
        const double p = static_cast<double>(n) / static_cast<double>(all);
        entropy -= p * std::log(p);
    }
    // This is the number of equally frequent endings that would be as varied. Four endings with
    // the same count give 4, while two that come 9 times and once give about 1.38, so a rare
    // ending adds little.
    return std::exp(entropy);
}

// The word of a finished line: what follows its phrase and article, before its end mark. The
// lines of a stanza that no rhyme set reached have a word drawn from the whole list.
std::string wordOfLine(const Vocabulary& vocabulary, const Poem& poem, int i) {
    const auto slot = static_cast<std::size_t>(i);
    const std::string& line = poem.lineText[slot];
    const std::string& phrase =
        vocabulary.phrases.text[static_cast<std::size_t>(poem.phraseOfLine[slot])];
    // Skips the phrase and the space after it. The min keeps substr from throwing when the line is
    // shorter than that.
    std::string rest = line.substr(std::min(line.size(), phrase.size() + 1));
    const auto articleClass = static_cast<std::size_t>(poem.articleClass[slot]);
    // The poem keeps the class of the article but not which of the two was used, so both are
    // tried. The space added to each makes the match cover a whole article: UN does not match the
    // start of a line that goes on with UNA.
    for (std::size_t article : {articleClass, articleClass + kIndefiniteOffset}) {
        const std::string said = vocabulary.articles.text[article] + " ";
        if (rest.compare(0, said.size(), said) == 0) {
            rest.erase(0, said.size());
            break;
        }
    }
    return rest.empty() ? rest : rest.substr(0, rest.size() - 1);
}

// Whether one ending of 3 letters ends kOneEndingShare of the poem's words or more.
bool mostlyOneEnding(const std::vector<std::string>& words) {
    std::map<std::string, int> byEnding;
    int most = 0;
    // The running maximum is taken as each ending is counted, so no second pass over the map is
    // needed.
    for (const std::string& w : words) most = std::max(most, ++byEnding[endingOf(w, 3)]);
    return static_cast<double>(most) >= kOneEndingShare * static_cast<double>(words.size());
}

}  // namespace

int poemClockReading(int n) {
    // An odd number of hundredths apart, so that the readings fall on every part of a second.
    constexpr std::int32_t kApart = kHundredthsPerDay / kPoemsPerMode + 7;
    // Poem 0 starts at 3240000 hundredths, nine in the morning, and later ones wrap round at the
    // end of the day. The product is taken in 64 bits before the remainder brings it back into the
    // range of an int.
    return static_cast<int>((static_cast<std::int64_t>(n) * kApart + 9 * 3600 * 100) %
                            kHundredthsPerDay);
}

// Both modes go through the same clock readings, so their figures differ by the mode flag and not
// by the seeds. The endings are gathered over all the poems of the mode, while the share of one
// ending is judged poem by poem.
ModePoems composeModePoems(const Vocabulary& vocabulary, bool professional) {
    ModePoems figures;
    std::map<std::string, long long> endings;
    ModeFlags modes;
    modes.professionalMode = professional ? kOn : kOff;
    for (int n = 0; n < kPoemsPerMode; ++n) {
        // Each poem the first of a run, as the program composes it after its start.
        auto poem = std::make_unique<Poem>();
        PoemShape shape;
        auto rhymes = std::make_unique<RhymeSet>();
        double startTime = 0;
        ReplayScript script;
        // The reading must be set before the devices are built from the script, and the seed is
        // then taken from the clock that runs on them.
        script.clockStart = poemClockReading(n);
        ReplayDevices devices(script);
        Clock clock{&devices};
        RandomSource random;
        seedRandom(random, timeOfDay(clock));
        std::vector<std::string> words;
        try {
            // The steps share one poem and one random source, so their order is part of the
            // result. The words can be read only after buildLines, from the finished text, and
            // lines are numbered from 1.
            drawPoemShape(random, clock, *poem, shape, startTime);
            assignLinesToStanzas(*poem, shape);
            handOutRhymes(random, vocabulary.words, modes, *poem, shape, *rhymes, {});
            buildLines(random, vocabulary, *poem, {});
            for (int i = 1; i <= poem->lineCount; ++i)
                words.push_back(wordOfLine(vocabulary, *poem, i));
        } catch (const FatalStop& stop) {
            // The poem that stopped is not counted, and stoppedAt numbers it from 1. The early
            // return leaves rhymeSounds unset by this run, so a mode with a stop must not be
            // judged on its figures.
            figures.stop = stop.message;
            figures.stoppedAt = n + 1;
            return figures;
        }
        ++figures.poems;
        figures.lines += static_cast<long long>(words.size());
        // Two letters stand for the rhyme sound here, against the three of mostlyOneEnding: CUORE
        // and MARE share RE in this tally but differ there as ORE and ARE.
        for (const std::string& w : words) ++endings[endingOf(w, 2)];
        if (static_cast<int>(words.size()) >= kLongPoemLines) {
            ++figures.longPoems;
            if (mostlyOneEnding(words)) ++figures.oneEndingPoems;
        }
    }
    figures.rhymeSounds = effectiveCount(endings);
    return figures;
}

PoemFigures checkPoems(const Vocabulary& vocabulary, const std::string& label, Report& report) {
    PoemFigures figures;
    figures.composed = true;
    figures.normal = composeModePoems(vocabulary, false);
    figures.professional = composeModePoems(vocabulary, true);
    for (const auto& [mode, poems] :
         {std::pair<const char*, const ModePoems*>{"normale", &figures.normal},
          {"professionale", &figures.professional}}) {
        if (poems->stop.empty()) continue;
        report.fault(label, 0, "poesie",
                     "nel modo " + std::string(mode) + " il programma si fermerebbe con \"" +
                         poems->stop + "\" alla poesia " + std::to_string(poems->stoppedAt) +
                         " delle " + std::to_string(kPoemsPerMode) + " composte per prova");
    }
    // Comes after the faults and passes over the modes that have one, so a stop does not also
    // bring warnings drawn from a partial run.
    judgePoems(figures, label, report);
    return figures;
}

void judgePoems(const PoemFigures& figures, const std::string& label, Report& report) {
    struct Mode {
        const char* name;
        const ModePoems& poems;
        double mostOneEnding;
    };
    const Mode modes[] = {{"normale", figures.normal, kMaxOneEndingPoemsNormal},
                          {"professionale", figures.professional, kMaxOneEndingPoemsProfessional}};
    for (const Mode& m : modes) {
        if (m.poems.poems == 0 || !m.poems.stop.empty()) continue;
        const std::string inMode = std::string("nel modo ") + m.name + ", ";
        if (m.poems.rhymeSounds < kMinRhymeSounds) {
            const auto sounds = againstLimit(m.poems.rhymeSounds, kMinRhymeSounds, 1);
            report.warning(label, 0, "suoni di rima",
                           inMode + "i versi di " + std::to_string(m.poems.poems) +
                               " poesie hanno " + sounds.figure +
                               " suoni di rima effettivi, almeno " + sounds.limit +
                               ": le stesse rime tornano di poesia in poesia");
        }
        // A share exactly at the limit passes: with a limit of 0.25 and 200 long poems, 50 are
        // accepted and 51 are reported. The first test also keeps the division below from having a
        // zero divisor.
        if (m.poems.longPoems > 0 && m.poems.oneEndingPoems > m.mostOneEnding * m.poems.longPoems) {
            const auto share = percentAgainstLimit(
                100.0 * m.poems.oneEndingPoems / m.poems.longPoems, 100.0 * m.mostOneEnding);
            report.warning(label, 0, "una sola desinenza",
                           inMode + std::to_string(m.poems.oneEndingPoems) + " delle " +
                               std::to_string(m.poems.longPoems) + " poesie di " +
                               std::to_string(kLongPoemLines) + " versi o pi\u00f9 (" +
                               share.figure + ") hanno una desinenza di 3 lettere in almeno il " +
                               percent(100.0 * kOneEndingShare, 0) + " dei versi, al pi\u00f9 " +
                               share.limit);
        }
    }
}

}  // namespace vm
