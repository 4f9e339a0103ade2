// The phrases: their words, their endings and their apostrophes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/vocab_check/format.h"
#include "tools/vocab_check/lists.h"

namespace vm {

// Phrases.

std::vector<std::string> wordsOf(const std::string& text);

// Endings that need a joined article (DEL, AL, NEL...) or that are an article or a joined form
// themselves: an article and a noun cannot follow them.
const std::set<std::string>& forbiddenEndings();

// An apostrophe stands after a letter: before a letter it marks an elision (L'ALBA), elsewhere it
// is an accent and must follow a vowel (CITTA').
bool apostrophesAreSound(const std::string& text);

void checkPhrases(const VocabFile& file, const std::vector<Entry>& phrases, const Lists& lists,
                  Report& report);

}  // namespace vm
