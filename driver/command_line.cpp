#include "driver/command_line.h"

#include <cstring>

namespace vm {

namespace {

constexpr int kUsageError = 2;

bool isHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

bool isVersion(const char* argument) {
    return std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-V") == 0;
}

// The argument as it may reach the terminal: printable ASCII as it is, every other byte as \xNN,
// so that an argument can never send the terminal a control sequence.
std::string shownArgument(const char* argument) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char* p = argument; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
        } else {
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return shown;
}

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
                 "  -V, --version  mostra la versione ed esce\n",
                 build.installedVocabulary.c_str());
}

}  // namespace

std::optional<int> answerCommandLine(int argc, const char* const argv[], const BuildFacts& build,
                                     std::FILE* out, std::FILE* err) {
    if (argc <= 1) return std::nullopt;
    for (int i = 1; i < argc; ++i) {
        if (!isHelp(argv[i]) && !isVersion(argv[i])) {
            std::fprintf(
                err, "versimacchinatore: argomento sconosciuto: %s\nUsare --help per l'elenco.\n",
                shownArgument(argv[i]).c_str());
            return kUsageError;
        }
    }
    if (isHelp(argv[1])) {
        writeUsage(build, out);
    } else {
        std::fprintf(out, "versimacchinatore %s\n", build.version.c_str());
    }
    return 0;
}

}  // namespace vm
