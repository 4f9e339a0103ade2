#!/usr/bin/env python3
"""The vocabulary checker's command line, messages and advice, as a user meets them: --help and
--version answer on standard output with status 0, and the help explains the summary's terms; a
wrong command line is refused with status 2; an answer that cannot be written is told and ends
with status 1; the vocabulary it is given is one the program can use, with the word lists it reads
by default; and a table of broken copies of that vocabulary, each with the lines its report must
hold: what keeps the program from using it is a fault (status 1), what makes its poems worse a
warning (status 0), one message for each entry. The same cases run on the checker of the build
tree and, from test_installed.py, on the installed one.

    test_checker.py CHECKER NAME VERSION LISTS VOCABULARY
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from vm_e2e import run_cases  # noqa: E402

FILES = ("Frasi", "Parole", "Parole2")
# A word of no dictionary, put in the place of a word of Parole2.
UNKNOWN_WORD = b"ZUBRAFONTE"
# The report is Italian; the tests read it in UTF-8.
UTF8 = dict(os.environ, LC_ALL="C.UTF-8")
FAULT, DONE, USAGE = 1, 0, 2


def run(checker, *args, stdout=subprocess.PIPE, shell_redirect=""):
    """The checker's status, standard output and standard error. shell_redirect, when given, is
    applied to its standard output by a shell (">&-" closes it)."""
    command = [checker] + list(args)
    if shell_redirect:
        command = ["sh", "-c", f'exec "$0" "$@" {shell_redirect}'] + command
    done = subprocess.run(command, stdout=stdout, stderr=subprocess.PIPE, timeout=120, env=UTF8)
    out = done.stdout.decode("utf-8", "replace") if done.stdout is not None else ""
    return done.returncode, out, done.stderr.decode("utf-8", "replace")


def read_files(vocabulary):
    files = {}
    for name in FILES:
        with open(os.path.join(vocabulary, name), "rb") as f:
            files[name] = f.read()
    return files


def write_vocabulary(folder, files):
    """files (name -> bytes) as folder/DATI."""
    dati = os.path.join(folder, "DATI")
    os.makedirs(dati)
    for name, data in files.items():
        with open(os.path.join(dati, name), "wb") as f:
            f.write(data)
    return dati


def copy_vocabulary(vocabulary, folder, change=lambda name, data: data):
    """A copy of the vocabulary in folder/DATI, each file passed through change."""
    files = read_files(vocabulary)
    return write_vocabulary(folder, {name: change(name, data) for name, data in files.items()})


def entries(data):
    """The lines of a file of CR LF lines, without the last line end."""
    return data[:-2].split(b"\r\n") if data.endswith(b"\r\n") else data.split(b"\r\n")


def crlf(lines):
    return b"".join(line + b"\r\n" for line in lines)


def shown(text):
    """A text as the checker shows what comes from a file: bytes outside printable ASCII as \\xNN."""
    return "".join(chr(b) if 0x20 <= b <= 0x7E and b != 0x5C else f"\\x{b:02X}"
                   for b in text.encode("utf-8"))


def line_count(data):
    return data.count(b"\n")


def synthetic_words(count, ending, start=0):
    """count distinct words of capitals, each ending in ending."""
    words = []
    for n in range(start, start + count):
        stem = ""
        while True:
            stem = chr(ord("B") + n % 20) + stem
            n //= 20
            if n == 0:
                break
        words.append(("VA" + stem + ending).encode())
    return words


# --- The table of broken copies of the vocabulary --------------------------------------------------
#
# Each row: a change to the copy (a function of the files, by name, that returns them changed),
# the status, the lines the report must hold (as pieces of its lines, "{dati}" standing for the
# copy's folder), and pieces that no finding (a line naming a file of the copy) may hold. Worked out by hand from the change and the rules.


def with_phrases(count):
    def change(files):
        phrases = [p for p in entries(files["Frasi"]) if p != b"*"]
        files["Frasi"] = crlf(phrases[:count] + [b"*"])
        return files
    return change


def with_first_words(count):
    def change(files):
        files["Parole"] = crlf(entries(files["Parole"])[:count])
        return files
    return change


# Seven words of Parole written with an accented capital in UTF-8, of three letters.
ACCENTED = [("CANAP\u00c8", "\u00c8", "E'"), ("CITT\u00c0", "\u00c0", "A'"),
            ("CAFF\u00c8", "\u00c8", "E'"), ("TRIBR\u00d9", "\u00d9", "U'"),
            ("PAPPAGALL\u00d2", "\u00d2", "O'"), ("COLIBR\u00cc", "\u00cc", "I'"),
            ("BIGN\u00c8", "\u00c8", "E'")]


def with_utf8_accents(files):
    words = entries(files["Parole"])
    for n, (word, _, _) in enumerate(ACCENTED):
        words[n] = word.encode("utf-8")
    files["Parole"] = crlf(words)
    return files


# 1330 words, 160 of them in -NO: 12.03 % of the words, against the limit of 12 % of 1330, 159.6
# words, so at most 159. At one decimal both would read 12.0 %.
def with_family_just_over_the_limit(files):
    words = synthetic_words(160, "NO")
    endings = ["RA", "LE", "TI", "SO", "MU", "PE", "DA", "GO", "CI", "VE", "ZA", "BO"]
    for k, ending in enumerate(endings):
        words += synthetic_words(97, ending, start=1000 * (k + 1))
    words += synthetic_words(1330 - len(words), "FU", start=50000)
    assert len(words) == 1330
    files["Parole"] = crlf(words[:1000])
    files["Parole2"] = crlf(words[1000:] + [b"*"])
    return files


MESSAGE_CASES = [
    {"name": "20 phrases: the program would stop at a poem of 21 lines, a fault",
     "change": with_phrases(20), "status": FAULT,
     "told": ["{dati}/Frasi: errore: numero: 20 frasi: una poesia può avere 21 versi, ognuno con una "
              "frase diversa, e il programma si fermerebbe con \"Too few phrases\"; ne servono almeno 21"],
     "untold": ["180"]},
    {"name": "21 phrases: enough for the program, too few for varied poems, a warning",
     "change": with_phrases(21), "status": DONE,
     "told": ["{dati}/Frasi: avviso: numero: 21 frasi: con meno di 180 le poesie ripetono presto le "
              "stesse frasi (il programma ne legge fino a 200)"],
     "untold": [": errore: "]},
    {"name": "999 words in Parole: the program reads exactly 1000, a fault",
     "change": with_first_words(999), "status": FAULT,
     "told": ["{dati}/Parole: errore: numero: 999 parole: il programma ne legge esattamente 1000 e si "
              "fermerebbe con \"Input past end of file\""]},
    {"name": "UTF-8 accents: one message for each entry, how to write the letter",
     "change": with_utf8_accents, "status": FAULT,
     "told": [f"{{dati}}/Parole:{n + 1}: errore: caratteri: \"{shown(word)}\": scrivere {letter} come "
              f"{written}" for n, (word, letter, written) in enumerate(ACCENTED)],
     "lines_per_entry": {f"{{dati}}/Parole:{n + 1}:": 1 for n in range(len(ACCENTED))},
     "untold": ["\"spelling\""]},
    {"name": "a family just over its limit: the figure with the decimals that tell it apart",
     "change": with_family_just_over_the_limit, "status": DONE,
     "told": ["{dati}/Parole: avviso: famiglie di rima: la desinenza -NO chiude 160 delle 1330 parole "
              "(12,03%), al più 159 (12,00%)"]},
]


def message_case(checker, vocabulary, row):
    def body(case, folder):
        files = row["change"](read_files(vocabulary))
        dati = write_vocabulary(folder, files)
        status, out, err = run(checker, dati)
        problems = [] if status == row["status"] else [f"status {status}, {row['status']} expected"]
        lines = out.splitlines()
        for told in row.get("told", []):
            piece = told.format(dati=dati)
            if not any(piece in line for line in lines):
                problems.append(f"no line holds {piece!r}")
        findings = [line for line in lines if line.startswith(dati + "/")]
        for untold in row.get("untold", []):
            problems += [f"a finding holds {untold!r}: {line}" for line in findings if untold in line]
        for start, count in row.get("lines_per_entry", {}).items():
            said = [line for line in lines if line.startswith(start.format(dati=dati))]
            if len(said) != count:
                problems.append(f"{len(said)} lines for {start.format(dati=dati)}, {count} expected:\n"
                                + "\n".join(said))
        if problems:
            problems.append(f"the report:\n{out}{err}")
        return problems
    return {"name": row["name"], "run": body}


def cases(checker, name, version, lists, vocabulary):
    def help_answer(case, folder):
        problems = []
        if not os.path.isfile(lists):
            problems.append(f"the default lists {lists} are not there")
        for option in ("--help", "-h"):
            status, out, err = run(checker, option)
            if (status, err) != (DONE, ""):
                problems.append(f"{option}: status {status}, stderr {err!r}")
            if not out.startswith(f"Uso: {name} [CARTELLA] [--lists FILE]\n"):
                problems.append(f"{option}: the usage does not begin with the command line:\n{out}")
            # The kinds of finding, and every term of the summary, explained.
            for told in ("--lists FILE", lists, "-V, --version", "Stato di uscita", "errore ",
                         "avviso ", "nota ", "rime vere", "p (la stessa probabilità", "famiglie, 2",
                         "suffissi", "similitudini", "rime, 2 e 3 lettere", "dagli elenchi", "metro",
                         "accento classico", "suoni di rima", "una sola desinenza"):
                if told not in out:
                    problems.append(f"{option}: the usage does not tell {told!r}:\n{out}")
        return problems

    def version_answer(case, folder):
        problems = []
        for option in ("--version", "-V"):
            answer = run(checker, option)
            if answer != (DONE, f"{name} {version}\n", ""):
                problems.append(f"{option}: {answer!r}")
        return problems

    def unwritten_answers(case, folder):
        problems = []
        for arguments in (["--help"], ["--version"], [vocabulary]):
            for where, redirect in (("/dev/full", ">/dev/full"), ("a closed standard output", ">&-")):
                status, _, err = run(checker, *arguments, stdout=None, shell_redirect=redirect)
                if status != 1 or f"{name}: errore di scrittura sullo standard output" not in err:
                    problems.append(f"{arguments} into {where}: status {status}, stderr {err!r}")
        return problems

    def wrong_command_lines(case, folder):
        problems = []
        for arguments, told in [(["--frob"], 'opzione sconosciuta "--frob"'),
                                (["--lists"], "manca il file dopo --lists"),
                                ([vocabulary, vocabulary], "una sola CARTELLA")]:
            status, out, err = run(checker, *arguments)
            if status != USAGE or out != "" or told not in err or f"{name} --help" not in err:
                problems.append(f"{arguments}: status {status}, stdout {out!r}, stderr {err!r}")
        return problems

    def vocabulary_usable(case, folder):
        status, out, err = run(checker, vocabulary)
        if status != DONE or not out.splitlines()[-1].startswith(f"{name}: nessun errore"):
            return [f"status {status} on {vocabulary}:\n{out}{err}"]
        return []

    def line_feeds_alone(case, folder):
        dati = copy_vocabulary(vocabulary, folder, lambda n, data: data.replace(b"\r\n", b"\n"))
        status, out, err = run(checker, dati)
        problems = [] if status == FAULT else [f"status {status}, {FAULT} expected"]
        told = [line for line in out.splitlines() if ": fine riga: " in line]
        if len(told) != len(FILES):
            problems.append(f"{len(told)} line end messages, one for each file expected:\n" + "\n".join(told))
        for name_ in FILES:
            with open(os.path.join(vocabulary, name_), "rb") as f:
                lines = line_count(f.read())
            want = (f"{dati}/{name_}:1: errore: fine riga: tutte le {lines} righe finiscono con il "
                    "solo LF: il programma leggerebbe il file come una voce sola e si fermerebbe")
            if not any(line.startswith(want) for line in told):
                problems.append(f"no {want!r}")
        if len(out.splitlines()) > 60:
            problems.append(f"{len(out.splitlines())} lines of report for three files of line feeds")
        return problems

    def unknown_word_advice(case, folder):
        def misspell(n, data):
            if n != "Parole2":
                return data
            return UNKNOWN_WORD + b"\r\n" + data

        dati = copy_vocabulary(vocabulary, folder, misspell)
        own = os.path.join(folder, "my_lists.txt")
        shutil.copyfile(lists, own)
        problems = []
        for arguments, where in [([], f"una copia di {lists}, indicata con --lists FILE"),
                                 (["--lists", own], f"{own} (indicato con --lists)")]:
            status, out, err = run(checker, dati, *arguments)
            spelling = [line for line in out.splitlines()
                        if line.startswith(f"{dati}/Parole2:1: avviso: ortografia: ")
                        and UNKNOWN_WORD.decode() in line]
            # A word the dictionary does not know makes the poems worse, not the program stop.
            if status != DONE or len(spelling) != 1 or where not in spelling[0]:
                problems.append(f"{arguments}: status {status}, the advice {spelling!r} does not name {where!r}")
        return problems

    return [
        {"name": "--help and -h: the usage on standard output, its terms explained", "run": help_answer},
        {"name": "--version and -V: the name and the version", "run": version_answer},
        {"name": "answers into /dev/full or a closed standard output: told, status 1",
         "run": unwritten_answers},
        {"name": "wrong command lines: status 2, what is wrong and where the usage is",
         "run": wrong_command_lines},
        {"name": "the vocabulary is one the program can use, with the lists read by default",
         "run": vocabulary_usable},
        {"name": "line feeds alone: told once for each file", "run": line_feeds_alone},
        {"name": "an unknown word: the advice names the lists file to add it to, and --lists",
         "run": unknown_word_advice},
    ] + [message_case(checker, vocabulary, row) for row in MESSAGE_CASES]


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    checker, name, version, lists, vocabulary = sys.argv[1:]
    run_cases(cases(os.path.abspath(checker), name, version, os.path.abspath(lists), vocabulary),
              lambda case, folder: case["run"](case, folder), workers=3)
