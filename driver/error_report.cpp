// The texts for standard error: a fatal stop in Italian with its file and place, and the
// vocabulary entries shown wrongly.
#include "driver/error_report.h"

#include <string_view>

#include "charset/terminal_text.h"

namespace vm {

namespace {

// The report's message in Italian; the message itself when it is not one of the program's.
std::string inItalian(const std::string& message) {
    static constexpr struct {
        std::string_view message;
        std::string_view italian;
    } kMessages[] = {
        {"Path not found", "cartella non trovata"},
        {"File not found", "file non trovato"},
        {"Path/File access error", "file non leggibile"},
        {"Input past end of file", "il file finisce prima del previsto"},
        {"Subscript out of range", "troppi elementi per l'elenco"},
        {"Out of memory", "memoria esaurita"},
        {"Too few rhymes", "nessuna parola del vocabolario ha abbastanza rime"},
        {"Too few phrases", "le frasi del vocabolario non bastano per la poesia"},
        {"Illegal function call", "errore interno"},
        // A printer's failure is no fatal stop: the print command and the devices' end say it.
    };
    for (const auto& m : kMessages) {
        if (m.message == message) return std::string(m.italian);
    }
    return safeText(message);
}

std::string checkerLine(const std::string& folder) {
    return "Per un controllo completo: " + std::string(kCheckerName) + " " + safeText(folder) +
           "\n";
}

}  // namespace

std::string fatalStopReport(const FatalStop& stop, const std::string& loadedFolder) {
    std::string report = "versimacchinatore: ";
    report += stop.where.empty() ? "arresto per errore" : stop.where;
    report += ": " + inItalian(stop.message) + " (" + safeText(stop.message) + ")";
    if (!stop.cause.empty()) report += "; " + stop.cause;
    report += "\n";
    if (isVocabularyFault(stop))
        report += checkerLine(stop.vocabularyFolder.empty() ? loadedFolder : stop.vocabularyFolder);
    return report;
}

bool isVocabularyFault(const FatalStop& stop) {
    return !stop.vocabularyFolder.empty() || stop.place == FatalPlace::noRhymeSetPossible ||
           stop.place == FatalPlace::rhymeAttemptsExhausted ||
           stop.place == FatalPlace::phrasesExhausted;
}

std::string oddEntriesReport(int oddEntries, const std::string& loadedFolder) {
    if (oddEntries <= 0) return {};
    const std::string count = std::to_string(oddEntries);
    return "versimacchinatore: il vocabolario ha " + count +
           (oddEntries == 1 ? " voce che lo schermo mostra" : " voci che lo schermo mostra") +
           " male (minuscole, caratteri UTF-8, virgolette non chiuse, voci vuote o troppo "
           "lunghe); per un controllo completo: " +
           kCheckerName + " " + safeText(loadedFolder) + "\n";
}

}  // namespace vm
