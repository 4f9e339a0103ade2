// The report: every finding kept with its kind and place, printed in sections, and the numbers
// written the Italian way.
#include "tools/vocab_check/report.h"

#include <cmath>
#include <cstdio>

#include "charset/terminal_text.h"

namespace vm {

namespace {

// Keeps the findings in the order they arrive, counts them by kind and turns them into Italian
// text. Report::add is the gate: it drops what an earlier fault on the same line hides, and raises
// the counter and stores the finding together. printFindings then walks the stored findings once
// for each kind, while verdictLine reads the counters alone, so a finding pushed into the list
// without add would be printed but missing from the verdict. The number helpers below serve the
// texts of the checks.
struct KindText {
    Finding kind;
    const char* word;     // in each line of the kind
    const char* heading;  // above the section of the kind
};

// The order of the rows is the order of the printed sections, failed checks before faults. A kind
// without a row here would get no section at all.
constexpr KindText kKinds[] = {
    {Finding::checkFailed, "non controllato",
     "Controlli non riusciti: questa parte del vocabolario non \u00e8 stata controllata."},
    {Finding::fault, "errore",
     "Errori: il programma non pu\u00f2 usare il vocabolario cos\u00ec com'\u00e8 (si "
     "fermerebbe, leggerebbe un file diversamente dalle sue righe o mostrerebbe male una voce)."},
    {Finding::warning, "avviso",
     "Avvisi: il programma usa il vocabolario, ma le poesie si leggono peggio."},
    {Finding::note, "nota", "Note sugli elenchi di parole, non sul vocabolario."},
};

const KindText& textOf(Finding kind) {
    for (const KindText& k : kKinds) {
        if (k.kind == kind) return k;
    }
    // Reached only for a kind that has no row; its lines would then read "non controllato".
    return kKinds[0];
}

}  // namespace

void Report::add(ReportLine line) {
    if (line.line > 0 && faultyLines.count({line.where, line.line}) != 0) return;
    if (line.kind == Finding::fault && line.line > 0) faultyLines.insert({line.where, line.line});
    switch (line.kind) {
        case Finding::fault:
            ++faults;
            break;
        case Finding::warning:
            ++warnings;
            break;
        case Finding::note:
            ++notes;
            break;
        case Finding::checkFailed:
            ++checksFailed;
            break;
    }
    lines.push_back(std::move(line));
}

std::string reportLineText(const ReportLine& line) {
    std::string text = line.where;
    if (line.line > 0) text += ":" + std::to_string(line.line);
    return text + ": " + textOf(line.kind).word + ": " + line.rule + ": " + line.what;
}

void printFindings(const Report& report, std::ostream& out) {
    for (const KindText& kind : kKinds) {
        bool headed = false;
        for (const ReportLine& line : report.lines) {
            if (line.kind != kind.kind) continue;
            if (!headed) out << kind.heading << '\n';
            headed = true;
            out << reportLineText(line) << '\n';
        }
        if (headed) out << '\n';
    }
}

std::string verdictLine(const std::string& checker, const Report& report) {
    const std::string counts =
        (report.faults == 0 ? std::string("nessun errore")
                            : counted(report.faults, "errore", "errori")) +
        ", " +
        (report.warnings == 0 ? std::string("nessun avviso")
                              : counted(report.warnings, "avviso", "avvisi"));
    std::string verdict;
    // A failed check outranks faults, because the counts that follow may then be too low. Notes
    // appear in no verdict: a report with nothing but notes ends in the last branch.
    if (report.checksFailed > 0) {
        verdict = "controllo incompleto (" +
                  counted(report.checksFailed, "controllo non riuscito", "controlli non riusciti") +
                  "); " + counts;
    } else if (report.faults > 0) {
        verdict =
            counts + ": il programma non pu\u00f2 usare questo vocabolario cos\u00ec com'\u00e8";
    } else if (report.warnings > 0) {
        verdict = counts +
                  ": il programma pu\u00f2 usare questo vocabolario; gli avvisi dicono che cosa "
                  "renderebbe migliori le poesie";
    } else {
        verdict = counts + ": ogni regola \u00e8 rispettata";
    }
    return checker + ": " + verdict;
}

std::string shown(const std::string& text) { return "\"" + safeText(text) + "\""; }

std::string decimal(double value, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string out = text;
    for (char& c : out) {
        if (c == '.') c = ',';
    }
    return out;
}

std::string percent(double value, int places) { return decimal(value, places) + "%"; }

FigureAndLimit againstLimit(double figure, double limit, int places) {
    constexpr int kMostPlaces = 8;
    // Adds decimals to both numbers until they read differently: 17.04 against 17 from 1 place
    // gives "17,0" twice, then "17,04" and "17,00". Equal numbers stop at once, and numbers that
    // differ only beyond 8 places still print alike.
    while (places < kMostPlaces && figure != limit &&
           decimal(figure, places) == decimal(limit, places)) {
        ++places;
    }
    return {decimal(figure, places), decimal(limit, places)};
}

FigureAndLimit percentAgainstLimit(double figure, double limit, int places) {
    FigureAndLimit shownPair = againstLimit(figure, limit, places);
    return {shownPair.figure + "%", shownPair.limit + "%"};
}

std::string counted(long long n, const char* one, const char* many) {
    // Zero takes the plural.
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace vm
