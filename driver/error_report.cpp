// The texts for standard error: a fatal stop in Italian with its file and place, and the
// vocabulary entries shown wrongly.
#include "driver/error_report.h"

#include <limits.h>
#include <unistd.h>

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

// A word as a shell reads it: as it is when it holds only characters a shell leaves alone,
// otherwise between single quotes.
std::string shellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_./-+:@%,=") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string checkerLine(const std::string& folder, const std::string& checker) {
    return "Per un controllo completo: " + checker + " " + shellWord(safeText(folder)) + "\n";
}

}  // namespace

std::string checkerCommand(const std::string& programFolder, const std::string& currentFolder,
                           bool checkerBeside) {
    if (!checkerBeside) return kCheckerName;
    std::string path = programFolder + "/" + kBuiltCheckerName;
    const std::string below = currentFolder == "/" ? "/" : currentFolder + "/";
    if (!currentFolder.empty() && path.compare(0, below.size(), below) == 0) {
        path = path.substr(below.size());
        // A name without a slash would be looked for on PATH, not here.
        if (path.find('/') == std::string::npos) path = "./" + path;
    }
    return shellWord(safeText(path));
}

std::string checkerCommandOfThisProgram() {
    char own[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", own, sizeof own - 1);
    if (length <= 0) return kCheckerName;
    const std::string file(own, static_cast<std::size_t>(length));
    const std::string folder = file.substr(0, file.rfind('/'));
    const std::string built = folder + "/" + kBuiltCheckerName;
    const bool beside = ::access(built.c_str(), X_OK) == 0;
    char current[PATH_MAX];
    const bool known = ::getcwd(current, sizeof current) != nullptr;
    return checkerCommand(folder, known ? current : "", beside);
}

std::string fatalStopReport(const FatalStop& stop, const std::string& loadedFolder,
                            const std::string& checker) {
    std::string report = "versimacchinatore: ";
    report += stop.where.empty() ? "arresto per errore" : stop.where;
    report += ": " + inItalian(stop.message) + " (" + safeText(stop.message) + ")";
    if (!stop.cause.empty()) report += "; " + stop.cause;
    report += "\n";
    if (isVocabularyFault(stop))
        report += checkerLine(stop.vocabularyFolder.empty() ? loadedFolder : stop.vocabularyFolder,
                              checker);
    return report;
}

bool isVocabularyFault(const FatalStop& stop) {
    return !stop.vocabularyFolder.empty() || stop.place == FatalPlace::noRhymeSetPossible ||
           stop.place == FatalPlace::rhymeAttemptsExhausted ||
           stop.place == FatalPlace::phrasesExhausted;
}

std::string oddEntriesReport(int oddEntries, const std::string& loadedFolder,
                             const std::string& checker) {
    if (oddEntries <= 0) return {};
    const std::string count = std::to_string(oddEntries);
    return "versimacchinatore: il vocabolario ha " + count +
           (oddEntries == 1 ? " voce che lo schermo mostra" : " voci che lo schermo mostra") +
           " male (minuscole, caratteri UTF-8, virgolette non chiuse, voci vuote o troppo "
           "lunghe); per un controllo completo: " +
           checker + " " + shellWord(safeText(loadedFolder)) + "\n";
}

}  // namespace vm
