// vocab-check: reads the three vocabulary files the way the program reads them and names, by
// file, line and entry, what keeps the program from using them (a fault: it would stop, read a
// file otherwise than its lines say, or show an entry wrongly) and what makes its poems read
// worse (a warning: the article rules, the hand-kept lists of words, the spelling, the rhymes by
// their letters and by their sound, the metre of every line the composer can build, and the
// variety of the rhymes of poems composed as the program composes them). Then it prints the
// vocabulary's figures, in Italian.
//
//   vocab-check [FOLDER] [--lists FILE] | --help | --version
//
// FOLDER holds Frasi, Parole and Parole2 (default "DATI"). Exit statuses as the failure table of
// runtime/fatal.h says. Built twice: as vocab-check, which reads the lists of the source tree,
// and as the installed versimacchinatore-vocab-check, which reads the lists installed with it.

#include <cstdio>
#include <sstream>
#include <string>

#include "charset/terminal_text.h"
#include "device_interface/exit_status.h"
#include "runtime/version.h"
#include "tools/vocab_check/lists.h"
#include "tools/vocab_check/report.h"
#include "tools/vocab_check/summary.h"
#include "tools/vocab_check/vocabulary_check.h"

#ifndef VM_VOCAB_LISTS
#define VM_VOCAB_LISTS "tools/vocab_check/vocab_lists.txt"
#endif
#ifndef VM_CHECKER_NAME
#define VM_CHECKER_NAME "vocab-check"
#endif

namespace vm {
namespace {

const char* const kName = VM_CHECKER_NAME;

std::string usage() {
    return std::string("Uso: ") + kName +
           " [CARTELLA] [--lists FILE]\n"
           "\n"
           "Legge i file del vocabolario Frasi, Parole e Parole2 nella CARTELLA (se non\n"
           "indicata, DATI) come li legge versimacchinatore, e di ogni voce che non va\n"
           "dice file, riga e regola, con il suo peso:\n"
           "\n"
           "  errore  il programma non pu\u00f2 usare il vocabolario cos\u00ec com'\u00e8: si\n"
           "          fermerebbe (un file che manca, meno di 21 frasi o pi\u00f9 di 200,\n"
           "          Parole senza le sue 1000 parole, l'asterisco che manca, righe\n"
           "          unite da un LF da solo, nessuna rima possibile) o mostrerebbe male\n"
           "          una voce (UTF-8, minuscole, righe vuote, virgole fuori dalle\n"
           "          virgolette, versi pi\u00f9 larghi dello schermo);\n"
           "  avviso  il programma lo usa, ma le poesie si leggono peggio: articoli e\n"
           "          generi, parole che non sono nomi, rare, tecniche, regionali o\n"
           "          sgradevoli, doppioni, ortografia (hunspell-it), rime che non\n"
           "          suonano (espeak-ng), metro, variet\u00e0 delle rime;\n"
           "  nota    una voce degli elenchi di parole che non serve pi\u00f9.\n"
           "\n"
           "Poi mostra le cifre del vocabolario, ciascuna con il suo obiettivo:\n"
           "  rime vere, 2 e 3    la probabilit\u00e0 che due parole di una serie di rime\n"
           "                      (le stesse ultime 2 lettere nel modo normale, 3 in\n"
           "                      quello professionale) rimino anche all'orecchio,\n"
           "                      dal suono di espeak-ng; sotto, i gruppi peggiori:\n"
           "                      la desinenza, le parole, p (la stessa probabilit\u00e0\n"
           "                      nel gruppo) e ogni suono di rima con le sue parole\n"
           "  famiglie, 2         le desinenze di 2 lettere con almeno 5 parole (una\n"
           "                      serie di rime) e la pi\u00f9 grande, con la sua parte\n"
           "                      delle parole\n"
           "  suffissi            le parole in -INO, -INA, -ETTO, -ETTA, -ONE, -TORE,\n"
           "                      -AIO e -AIA, che rimano per il solo suffisso\n"
           "  similitudini        le frasi che finiscono in COME o QUANTO\n"
           "  rime, 2 e 3 lettere le parole con almeno 4 altre delle stesse ultime 2\n"
           "                      o 3 lettere: le altre non entrano mai in una poesia\n"
           "  dagli elenchi       le parole degli elenchi di parole rare, tecniche,\n"
           "                      regionali e sgradevoli (o a doppio senso)\n"
           "  vocale o H iniziale i nomi maschili che prendono L' o UN, al pi\u00f9 60\n"
           "                      (L' mostra uno spazio dopo l'apostrofo), e i\n"
           "                      femminili, che lo mostrano con L' e con UN'\n"
           "  metro               i versi possibili (ogni frase con ogni parola e i\n"
           "                      suoi due articoli) con l'ultimo accento sulla 10\u00aa\n"
           "                      sillaba: endecasillabi\n"
           "  accento classico    quelli con un accento anche sulla 4\u00aa o sulla 6\u00aa\n"
           "  suoni di rima       in 300 poesie per modo, composte come le compone il\n"
           "                      programma: quanti suoni di rima avrebbero i versi\n"
           "                      se ciascuno tornasse ugualmente spesso\n"
           "                      (l'esponenziale dell'entropia delle desinenze di 2\n"
           "                      lettere)\n"
           "  una sola desinenza  le poesie di 6 versi o pi\u00f9 con una stessa\n"
           "                      desinenza di 3 lettere in almeno il 60% dei versi\n"
           "\n"
           "  --lists FILE   gli elenchi di parole tenuti a mano da leggere invece di\n"
           "                 " +
           std::string(VM_VOCAB_LISTS) +
           "\n"
           "                 (una sua copia, con le proprie voci aggiunte)\n"
           "  -h, --help     mostra questo aiuto ed esce\n"
           "  -V, --version  mostra la versione ed esce\n"
           "\n"
           "Stato di uscita: 0 quando il programma pu\u00f2 usare il vocabolario (anche\n"
           "con avvisi), 1 con un errore, un controllo non riuscito o una scrittura non\n"
           "riuscita, 2 per una riga di comando sbagliata.\n";
}

// Writes the text on standard output in the locale's characters; a write that does not reach
// its reader (a full disk, a closed standard output) is told on standard error and ends the
// checker with a failure.
int written(const std::string& text, int status) {
    const std::string out = inLocaleCharacters(text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs(
            inLocaleCharacters(std::string(kName) + ": errore di scrittura sullo standard output\n")
                .c_str(),
            stderr);
        return kStatusFailure;
    }
    return status;
}

// A wrong command line: what is wrong, and where the usage is.
int wrongCommandLine(const std::string& what) {
    std::fputs(inLocaleCharacters(std::string(kName) + ": " + what + "\nUsare '" + kName +
                                  " --help' per l'uso.\n")
                   .c_str(),
               stderr);
    return kStatusUsage;
}

// Where an entry of the lists goes: the file given with --lists, or a copy of the default lists
// given with --lists (the default may well be a file of the system, not to be edited).
std::string whereToAdd(const std::string& listsPath, bool listsGiven) {
    if (listsGiven) return safeText(listsPath) + " (indicato con --lists)";
    return "una copia di " + safeText(listsPath) + ", indicata con --lists FILE";
}

// The status the report ends with.
int statusOf(const Report& report) {
    if (report.checksFailed > 0) return kStatusFailure;
    if (report.faults > 0) return kStatusVocabularyFault;
    return kStatusDone;
}

}  // namespace
}  // namespace vm

int main(int argc, char** argv) {
    using namespace vm;
    std::string folder = "DATI";
    std::string listsPath = VM_VOCAB_LISTS;
    bool folderGiven = false;
    bool listsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return written(usage(), kStatusDone);
        if (arg == "--version" || arg == "-V") {
            return written(std::string(kName) + " " + std::string(programVersion()) + "\n",
                           kStatusDone);
        }
        if (arg == "--lists") {
            if (i + 1 == argc) return wrongCommandLine("manca il file dopo --lists");
            listsPath = argv[++i];
            listsGiven = true;
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return wrongCommandLine("opzione sconosciuta " + shown(arg));
        } else if (folderGiven) {
            return wrongCommandLine("una sola CARTELLA, e " + shown(folder) +
                                    " \u00e8 gi\u00e0 indicata");
        } else {
            folder = arg;
            folderGiven = true;
        }
    }

    Report report;
    Lists lists = readLists(listsPath, report);
    lists.whereToAdd = whereToAdd(listsPath, listsGiven);
    const VocabularyCheck check = checkVocabulary(folder, lists, report);
    std::ostringstream out;
    printFindings(report, out);
    printSummary(out, folder, check);
    out << verdictLine(kName, report) << '\n';
    return written(out.str(), statusOf(report));
}
