// The command line read: help, version, and the refusal of any other argument.
#include "driver/command_line.h"

#include <cstring>

#include "charset/terminal_text.h"
#include "device_interface/exit_status.h"

namespace vm {

namespace {

// Sorts the arguments into the two known options and everything else, then writes one answer to
// the stream it is given. Both option tests compare the whole argument, so "--help=x" or "-hV"
// counts as unknown. The caller gets an exit status, or nullopt when there was nothing to answer.
bool isHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

bool isVersion(const char* argument) {
    return std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-V") == 0;
}

// The values after the format fill its one %s and five %d strictly in order, so a change to the
// text that moves a placeholder must move its value too.
void writeUsage(const BuildFacts& build, std::FILE* out) {
    std::fprintf(out,
                 "Uso: versimacchinatore [--help | --version]\n"
                 "\n"
                 "Compone poesie in rima in italiano, una dopo l'altra, in un terminale a colori\n"
                 "di 80 colonne e 25 righe (o 24: l'ultima resta vuota). Un tasto premuto entro\n"
                 "cinque secondi inserisce il modo professionale (rime di almeno tre lettere).\n"
                 "\n"
                 "Tasti:\n"
                 "  1  nuova poesia                   P  modo professionale acceso/spento\n"
                 "  2  termina                        X  modo automatico acceso/spento\n"
                 "  S  stampa la poesia sulla         C  colori accesi/spenti\n"
                 "     stampante predefinita          L, A  solo un segnale acustico\n"
                 "\n"
                 "Il vocabolario (Frasi, Parole e Parole2) viene letto dalla cartella DATI in\n"
                 "quella corrente; se questa manca, da %s.\n"
                 "\n"
                 "  -h, --help     mostra questo aiuto ed esce\n"
                 "  -V, --version  mostra la versione ed esce\n"
                 "\n"
                 "Stato di uscita: %d dopo il tasto 2; %d dopo un errore che ferma il programma;\n"
                 "%d per un argomento sconosciuto; %d dopo il tasto 2 quando righe stampate non\n"
                 "sono arrivate alla stampante; %d + N dopo il segnale N.\n",
                 build.installedVocabulary.c_str(), kStatusDone, kStatusFailure, kStatusUsage,
                 kStatusPrintLost, kStatusSignalBase);
}

}  // namespace

std::optional<int> answerCommandLine(int argc, const char* const argv[], const BuildFacts& build,
                                     std::FILE* out, std::FILE* err) {
    // An argc of 0 also ends here, so argv[1] below is certain to exist.
    if (argc <= 1) return std::nullopt;
    // The whole list is checked before anything goes to out: "--help foo" gives only the refusal
    // of foo.
    for (int i = 1; i < argc; ++i) {
        if (!isHelp(argv[i]) && !isVersion(argv[i])) {
            std::fprintf(
                err, "versimacchinatore: argomento sconosciuto: %s\nUsare --help per l'elenco.\n",
                safeText(argv[i]).c_str());
            return kStatusUsage;
        }
    }
    // Both spellings passed the loop, so an argument that is not help must be version; "-V --help"
    // prints the version.
    if (isHelp(argv[1])) {
        writeUsage(build, out);
    } else {
        std::fprintf(out, "versimacchinatore %s\n", build.version.c_str());
    }
    // An answer that did not reach its reader (a full disk, a closed pipe) is a failure.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        // The flush brings out errors of text still buffered, while ferror remembers a write that
        // failed earlier.
        std::fprintf(err, "versimacchinatore: errore di scrittura sullo standard output\n");
        return kStatusFailure;
    }
    return kStatusDone;
}

}  // namespace vm
