// The summary the checker prints after its report: the vocabulary's figures.
#pragma once

#include <ostream>
#include <string>

#include "tools/vocab_check/vocabulary_check.h"

namespace vm {

void printSummary(std::ostream& out, const std::string& folder, const VocabularyCheck& figures);

}  // namespace vm
