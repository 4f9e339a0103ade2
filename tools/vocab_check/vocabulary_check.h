// The whole check of a vocabulary's folder: every file read as the program reads it and held to
// every rule, in one order, with the figures the summary shows.
#pragma once

#include <cstddef>
#include <string>

#include "tools/vocab_check/line_length.h"
#include "tools/vocab_check/lists.h"
#include "tools/vocab_check/metre.h"
#include "tools/vocab_check/poem_figures.h"
#include "tools/vocab_check/report.h"
#include "tools/vocab_check/rhymes.h"
#include "tools/vocab_check/spelling.h"
#include "tools/vocab_check/words.h"

namespace vm {

struct VocabularyCheck {
    std::size_t phrases = 0;
    WordsRead words;
    std::size_t distinct = 0;
    RhymeFigures rhymes;
    WordFigures wordFigures;
    LongestLine longest;
    SpellFigures spelling;
    MetreFigures metre;
    RhymeFamilies families;
    std::size_t similes = 0;  // phrases that end in a simile's word
    PoemFigures poems;
};

// Reads Frasi, Parole and Parole2 in folder and reports every rule they break. The poems are
// composed only from a vocabulary without faults, which the program can load.
VocabularyCheck checkVocabulary(const std::string& folder, const Lists& lists, Report& report);

}  // namespace vm
