#!/usr/bin/env python3
"""Malformed vocabularies, each through the real program in tmux and through the replay runner:
every one ends in its report (or, where the files are still valid, in a poem), nothing hangs, and
the terminal comes back clean. A vocabulary full of escape sequences and control bytes shows
their glyphs and never sends one of its bytes raw to the terminal.

    test_vocabulary.py PROGRAM REPLAY FIFO_SWAP_LIBRARY
"""

import os
import random
import re
import resource
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()
fifo_swap = os.path.abspath(sys.argv[3])
G = good_files()
IPEOF = "Input past end of file"
ROOT = os.geteuid() == 0


def lf(items):
    return b"".join(i.encode() + b"\n" for i in items)


def cr(items):
    return b"".join(i.encode() + b"\r" for i in items)


def with_nuls(data):
    return b"".join(bytes([b]) + (b"\0" if i % 3 == 0 else b"") for i, b in enumerate(data))


def garbage(seed, size=4000):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


UNRHYMED = ["Q" + a + b for a in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()+-./:;<=>?@[]^_{|}~"
            for b in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()+-./:;<=>?@[]^_{|}~"][:1000]
BIG = "X" * (1 << 20)
UTF8_PHRASES = [f"{p} {n}" for n in range(6) for p in ["CITTÀ DI", "PERCHÉ", "LÀ SOTTO", "«GIÙ» PER", "CAFFÈ E"]]
# Rhymes enough for every set, and a single apostrophe for almost every word a line draws at random.
APOSTROPHES = ["'"] * 990 + ["CANTARE", "PARLARE", "SALTARE", "VOLARE", "GIOCARE", "AMARE", "NUOTARE",
                             "CERCARE", "PORTARE", "TORNARE"]


def files(**changes):
    f = dict(G)
    f.update(changes)
    return f


# Each row: name, the files (or a setup), what ends the run: a report's message (a fatal stop
# straight after loading, compared cell by cell with the runner), "eventually MESSAGE" (a fatal
# stop reached by new poems, key 1), or "poem" (the files are valid after all).
CASES = [
    {"name": "DATI missing", "setup": lambda d: None, "end": "Path not found"},
    {"name": "DATI missing, countdown run out", "setup": lambda d: None, "end": "Path not found", "no_key": True},
    {"name": "DATI is a file", "setup": lambda d: open(os.path.join(d, "DATI"), "w").close(),
     "end": "Path not found"},
    {"name": "Frasi missing", "files": files(Frasi=None), "end": "File not found"},
    {"name": "Parole missing", "files": files(Parole=None), "end": "File not found"},
    {"name": "Parole2 missing", "files": files(Parole2=None), "end": "File not found", "no_key": True},
    {"name": "Frasi empty", "files": files(Frasi=b""), "end": IPEOF},
    {"name": "Parole empty", "files": files(Parole=b""), "end": IPEOF},
    {"name": "Parole2 empty", "files": files(Parole2=b""), "end": IPEOF},
    {"name": "Frasi only Ctrl-Z", "files": files(Frasi=b"\x1a"), "end": IPEOF},
    {"name": "Parole only Ctrl-Z", "files": files(Parole=b"\x1a"), "end": IPEOF},
    {"name": "Parole2 only Ctrl-Z", "files": files(Parole2=b"\x1a"), "end": IPEOF},
    {"name": "Frasi ends before its terminator", "files": files(Frasi=crlf(PHRASES)), "end": IPEOF},
    {"name": "Frasi cut by Ctrl-Z before its terminator", "files": files(Frasi=crlf(PHRASES) + b"\x1a*\r\n"),
     "end": IPEOF},
    {"name": "Parole with 999 words", "files": files(Parole=crlf(WORDS[:999])), "end": IPEOF},
    {"name": "Parole2 ends before its terminator", "files": files(Parole2=crlf(WORDS[:10])), "end": IPEOF},
    {"name": "unterminated quote in Frasi", "files": files(Frasi=crlf(PHRASES[:5] + ['"APERTA E MAI CHIUSA'] + PHRASES[5:] + ["*"])),
     "end": IPEOF},
    {"name": "unterminated quote in Parole2", "files": files(Parole2=b'"SENZA FINE\r\n*\r\n'), "end": IPEOF},
    {"name": "LF-only line ends in Frasi", "files": files(Frasi=lf(PHRASES + ["*"])), "end": IPEOF},
    {"name": "LF-only line ends in Parole", "files": files(Parole=lf(WORDS)), "end": IPEOF},
    {"name": "CR-only line ends everywhere", "files": {"Frasi": cr(PHRASES + ["*"]), "Parole": cr(WORDS),
                                                      "Parole2": cr(["*"])}, "end": "poem"},
    {"name": "NUL bytes everywhere", "files": {k: with_nuls(v) for k, v in G.items()}, "end": "poem"},
    {"name": "1 MB line as a phrase", "files": files(Frasi=crlf(PHRASES + [BIG, "*"])), "end": "poem",
     "big": True},
    {"name": "1 MB line without terminator in Parole2", "files": files(Parole2=BIG.encode()), "end": IPEOF},
    {"name": "binary garbage in Frasi", "files": files(Frasi=garbage(1)), "end": [IPEOF, "Subscript out of range"]},
    {"name": "binary garbage in Parole", "files": files(Parole=garbage(2)), "end": [IPEOF, "Subscript out of range"]},
    {"name": "binary garbage in Parole2", "files": files(Parole2=garbage(3, 20000)),
     "end": [IPEOF, "Subscript out of range"]},
    {"name": "UTF-8 text in Frasi", "files": files(Frasi=crlf(UTF8_PHRASES + ["*"])), "end": "poem",
     "phrases": [glyphs(p.encode()) for p in UTF8_PHRASES]},
    {"name": "201 phrases", "files": files(Frasi=crlf([f"FRASE {i}" for i in range(201)] + ["*"])),
     "end": "Subscript out of range"},
    {"name": "200 phrases fit", "files": files(Frasi=crlf([f"FRASE {i}" for i in range(200)] + ["*"])),
     "end": "poem", "phrases": [f"FRASE {i}" for i in range(200)]},
    {"name": "1001 words in Parole2", "files": files(Parole2=crlf(WORDS + ["NUOVA"] + ["*"])),
     "end": "Subscript out of range"},
    {"name": "words without rhymes", "files": files(Parole=crlf(UNRHYMED)), "end": "Too few rhymes",
     "status_row_varies": True},
    {"name": "words without rhymes, countdown run out", "files": files(Parole=crlf(UNRHYMED)),
     "end": "Too few rhymes", "status_row_varies": True, "no_key": True},
    {"name": "too few phrases", "files": files(Frasi=crlf(["UNA SOLA"] + ["*"])), "end": "eventually Too few phrases"},
    {"name": "no phrase at all", "files": files(Frasi=crlf(["*"])), "end": "eventually Too few phrases"},
    {"name": "words that are a single apostrophe", "files": files(Parole=crlf(APOSTROPHES)),
     "end": "eventually Illegal function call"},
    {"name": "Frasi is a directory", "setup": lambda d: (write_dati(d, files(Frasi=None)),
                                                         os.mkdir(os.path.join(d, "DATI", "Frasi"))),
     "end": "Path/File access error"},
    {"name": "Parole2 is a directory", "setup": lambda d: (write_dati(d, files(Parole2=None)),
                                                           os.mkdir(os.path.join(d, "DATI", "Parole2"))),
     "end": "Path/File access error"},
    {"name": "Parole unreadable", "setup": lambda d: (write_dati(d), os.chmod(os.path.join(d, "DATI", "Parole"), 0)),
     "end": "Path/File access error", "needs_non_root": True},
]


def end_of_replay(folder, case):
    """The runner's report for the case; new poems are asked for until the report comes."""
    args = [] if case.get("no_key") else ["--key", "1:x"]
    if case["end"].__class__ is str and case["end"].startswith("eventually"):
        for n in range(1, 40):
            args += ["--key", f"{700 * n}:1"]
        args += ["--max-polls", "40000"]
    elif case["end"] == "poem":
        args += ["--key", "800:2"]
    return run_replay(replay, folder, args, timeout=120)


def run_case(case, folder):
    if case.get("needs_non_root") and ROOT:
        print(f"skip {case['name']}: running as root, permissions do not stop the program")
        return []
    if "setup" in case:
        case["setup"](folder)
    else:
        write_dati(folder, case["files"])
    problems = []
    ends = case["end"] if isinstance(case["end"], list) else [case["end"]]
    eventually = ends[0].startswith("eventually ")
    messages = [e.replace("eventually ", "") for e in ends]
    # The runner first: it must end by itself, with the report (or key 2 after the poem).
    expected = end_of_replay(folder, case)
    # 0 after the key 2 that follows the poem, 1 after a fatal report, 3 for a run that never ended.
    if expected.exit != (0 if ends[0] == "poem" else 1):
        problems.append(f"replay runner: the program's exit {expected.exit}")
    if ends[0] != "poem":
        if not any(report_row(expected, m) for m in messages):
            problems.append(f"replay runner shows no report of {messages}:\n{expected.dump()}")
        elif not any(HIT_ANY_KEY in r for r in expected.text):
            problems.append("replay runner: no 'Hit any key' line")
    with past_title(program, folder, "vocab", files=False) as term:
        if not case.get("no_key"):
            term.keys("x")
        if ends[0] == "poem":
            screen = wait_poem(term, 30)
            got = poem_problems(screen, phrases=case.get("phrases", PHRASES))[0]
            if case.get("big"):
                cut = " " * 10 + "X" * 60
                got = [p for p in got if cut not in p]
            problems += got
            term.keys("2")
            if term.wait_exit(10) != 0:
                problems.append("exit status after key 2 is not 0")
        else:
            deadline = time.time() + 40
            while True:
                screen = term.screen()
                if any(HIT_ANY_KEY in r for r in screen.text):
                    break
                if time.time() > deadline:
                    raise AssertionError("no report within 40 s:\n" + screen.dump())
                if eventually and menu_item_at(screen) is not None and STATUS_FINAL.match(screen.row(1)[:27]):
                    term.type_and_wait_taken("1")  # this poem got by; the next one may not
                time.sleep(0.05)
            if not any(report_row(screen, m) for m in messages):
                problems.append(f"no report of {messages}:\n{screen.dump()}")
            if not eventually:
                rows = range(2 if case.get("status_row_varies") else 1, ROWS + 1)
                problems += compare_with_replay(screen, expected, rows)
            if answer_fatal(term) != 1:
                problems.append("exit status after the fatal report is not 1")
        problems += term.clean_terminal_problems()
    return problems


# --- Escape sequences and control bytes in the texts ---------------------------------------------

NASTY = [b"\x1b[31mROSSO\x1b[0m", b"\x1b]0;TITOLO\x07", b"\x1b[2J\x1b[H", b"\x9b31m\x9bH",
         b"\x1bc", b"\x07\x08\x0b\x0c\x0e\x0f", b"\x1b(0qqq\x1b(B", b"\x1bP+q\x1b\\", b"\x7f\x05\x1a"[:2]]
# Each phrase also begins with an Escape, so that every line of a poem, whichever phrases it
# draws, shows that glyph.
NASTY_PHRASES = [b"\x1bFRASE " + bytes([65 + i]) + b" " + n for i in range(3) for n in NASTY] + \
                [b"\x1bFRASE D " + n for n in NASTY] + [b"\x1bFRASE E " + n for n in NASTY]


def case_control_bytes(case, folder):
    problems = []
    with past_title(program, folder, "nasty", files(Frasi=crlf(NASTY_PHRASES + [b"*"]))) as term:
        term.keys("x")
        screen = wait_poem(term, 30)
        shown = [glyphs(p) for p in NASTY_PHRASES]
        problems += poem_problems(screen, phrases=shown)[0]
        term.type_and_wait_taken("c")  # the redraw writes every text again
        term.keys("2")
        term.wait_exit(10)
        problems += term.clean_terminal_problems()
        sent = term.sent_bytes()
        # No text of the vocabulary, nor a sequence the terminal library never sends, reached the
        # terminal as it stands in the file.
        for n in NASTY + [b"\x1b]0;", b"\x9b31m", b"\x9bH", b"\x1bc", b"\x1bP+q", b"\x1b(0qqq", b"\x0b\x0c"]:
            if n in sent:
                problems.append(f"the vocabulary's bytes {n!r} reached the terminal raw")
        # Their glyphs are there instead (checked row by row above): ESC shows as its arrow.
        if not any("←" in row for row in screen.text):
            problems.append("no glyph of ESC on the poem screen")
        bels = sent.count(b"\x07")
        if bels != 2:  # the bells of keys c and 2, and no BEL of a text
            problems.append(f"{bels} BEL bytes sent for 2 bells")
    return problems


# --- A terminal in Latin-1 ------------------------------------------------------------------------

# Every phrase ends in e acute and the pound sign, which Latin-1 has (bytes E9 and A3), then a
# smiling face and a full block, which it lacks.
LATIN_PHRASES = [f"FRASE {n} CITT".encode() + b"\x82 \x9c\x01\xdb" for n in range(30)]


def case_latin1(case, folder):
    """Under a Latin-1 locale the glyphs go out in Latin-1, those it lacks as "?", on the poem
    screen and on the screen left behind; no byte of UTF-8 is sent. tmux reads the bytes as UTF-8,
    so they are checked as sent."""
    locales = os.path.join(folder, "locales")
    os.makedirs(locales)
    made = subprocess.run(["localedef", "-i", "it_IT", "-f", "ISO-8859-1",
                           os.path.join(locales, "it_IT.ISO-8859-1")], capture_output=True)
    if made.returncode != 0:
        return [f"localedef could not make the Latin-1 locale: {made.stderr!r}"]
    env = {"LOCPATH": locales, "LANG": "it_IT.ISO-8859-1", "LC_ALL": "it_IT.ISO-8859-1"}
    problems = []
    with past_title(program, folder, "latin1", files(Frasi=crlf(LATIN_PHRASES + [b"*"])), env=env) as term:
        term.keys("x")
        deadline = time.time() + 20
        while b"Nuova Poesia" not in term.sent_bytes() and time.time() < deadline:
            time.sleep(0.05)
        # The menu's first screen sent whole: the program waits for a key.
        wait_key_wait(term.pid)
        shown = term.sent_bytes()
        term.keys("2")
        if term.wait_exit(10) != 0:
            problems.append("exit status after key 2 is not 0")
        sent = term.sent_bytes_to_the_end()
        left = sent[len(shown):]
        for part, name in ((shown, "the poem screen"), (left, "the screen left behind")):
            if b"CITT\xe9 \xa3??" not in part:
                problems.append(f"{name} does not show the phrase in Latin-1: "
                                f"{part[part.find(b'CITT'):][:16]!r}")
        if re.search(rb"[\xc2-\xf4][\x80-\xbf]", sent):
            problems.append("UTF-8 was sent to the Latin-1 terminal")
        problems += term.clean_terminal_problems()
    return problems


# --- Memory that runs out ------------------------------------------------------------------------

# The address space the runs may take: several times what a run takes (7 MB), and less than the
# one phrase of 15 MB below needs while it grows, as it is read (a file of up to 16 MiB is read).
ADDRESS_SPACE = 28 << 20
GIANT_PHRASE = b"A" * (15 << 20)


def sanitized(binary):
    """Whether the binary carries the address sanitizer, whose shadow memory needs terabytes of
    address space."""
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def case_out_of_memory(case, folder):
    """A phrase too large for the memory the program may take: the fatal stop "Out of memory",
    its report on the screen, exit status 1, in the replay runner as in the real program."""
    if sanitized(program):
        print(f"skip {case['name']}: the sanitized build cannot run in a small address space")
        return []
    write_dati(folder, files(Frasi=GIANT_PHRASE + b"\r\n*\r\n"))
    problems = []
    limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))
    done = subprocess.run([replay, "--key", "1:x"], cwd=folder, capture_output=True, timeout=60,
                          preexec_fn=limit)
    if done.returncode != 0:
        return [f"replay runner status {done.returncode}: {done.stderr[-300:]!r}"]
    expected = Replay(done.stdout.decode("utf-8"))
    if expected.exit != 1 or report_row(expected, "Out of memory") is None:
        problems.append(f"replay runner: exit {expected.exit}, screen:\n{expected.dump()}")
    argv = ["bash", "-c", f'ulimit -v {ADDRESS_SPACE >> 10}; exec "$0"', program]
    with past_title(argv, folder, "memory", files=False) as term:
        term.keys("x")
        screen = term.wait_text(HIT_ANY_KEY, 20)
        if report_row(screen, "Out of memory") is None:
            problems.append(f"no report of Out of memory:\n{screen.dump()}")
        problems += compare_with_replay(screen, expected)
        problems += end_after_report(term)
    return problems


# --- What standard error tells after the end ----------------------------------------------------

def sparse_parole2(folder):
    with open(os.path.join(folder, "DATI", "Parole2"), "r+b") as f:
        f.truncate(1 << 40)


# The folder that a test build reads when the current folder has no DATI, beside the program.
NOT_INSTALLED = os.path.join(os.path.dirname(os.path.abspath(program)), "no-installed-vocabulary")
# The program of the build tree names the checker built beside it, by its whole path from the
# test's folder outside the build tree.
CHECKER = os.path.join(os.path.dirname(os.path.abspath(program)), "vocab-check")
CHECK = f"Per un controllo completo: {CHECKER} DATI\n"
PAST_END = "il file finisce prima del previsto (Input past end of file)"
# Entries the screen shows wrongly: lower case, UTF-8, empty, longer than a row, and in Parole (of
# which exactly 1000 items are read) a 1000th item whose quote is never closed.
ODD_FILES = files(Frasi=crlf(PHRASES + ["minuscola 1", "CITTÀ 2", "", "X" * 61, "*"]),
                  Parole=crlf(WORDS[:999] + ['"APERTA', "RESTO", "ALTRO"]))
ODD_LINE = ("versimacchinatore: il vocabolario ha 5 voci che lo schermo mostra male (minuscole, "
            "caratteri UTF-8, virgolette non chiuse, voci vuote o troppo lunghe); per un controllo "
            f"completo: {CHECKER} DATI\n")

# Each row: the files (None: no DATI at all), the locale, how the run ends ("fatal" or "poem"),
# and the whole of standard error, worked out from the files by hand.
STDERR_CASES = [
    {"name": "stderr: Parole with 999 words", "files": files(Parole=crlf(WORDS[:999])), "end": "fatal",
     "err": f"versimacchinatore: DATI/Parole, fine del file dopo la riga 999, elemento 1000: {PAST_END}; "
            "Parole ha 999 parole, ne servono 1000\n" + CHECK},
    {"name": "stderr: Frasi without its asterisk", "files": files(Frasi=crlf(PHRASES)), "end": "fatal",
     "err": f"versimacchinatore: DATI/Frasi, fine del file dopo la riga 30, elemento 31: {PAST_END}; "
            "manca l'asterisco (*) che chiude l'elenco\n" + CHECK},
    # The line feeds are dropped: the 30 phrases and the asterisk run together into one item.
    {"name": "stderr: LF-only line ends in Frasi", "files": files(Frasi=lf(PHRASES + ["*"])), "end": "fatal",
     "err": f"versimacchinatore: DATI/Frasi, fine del file dopo la riga 31, elemento 2: {PAST_END}; "
            "le righe finiscono con il solo LF, servono CR LF\n" + CHECK},
    {"name": "stderr: UTF-8 in Parole2 without its asterisk", "files": files(Parole2=crlf(["CITTÀ"])),
     "end": "fatal",
     "err": f"versimacchinatore: DATI/Parole2, fine del file dopo la riga 1, elemento 2: {PAST_END}; "
            "manca l'asterisco (*) che chiude l'elenco; il file contiene caratteri UTF-8, servono "
            "caratteri del code page 437\n" + CHECK},
    {"name": "stderr: Frasi missing", "files": files(Frasi=None), "end": "fatal",
     "err": "versimacchinatore: DATI/Frasi: file non trovato (File not found); il file non esiste\n" + CHECK},
    # Without DATI the program reads the installed vocabulary, which a test build has not.
    {"name": "stderr: DATI missing", "files": None, "end": "fatal",
     "err": f"versimacchinatore: {NOT_INSTALLED}/Frasi: cartella non trovata (Path not found); "
            f"la cartella {NOT_INSTALLED} non esiste, e la cartella corrente non ha DATI\n"
            f"Per un controllo completo: {CHECKER} {NOT_INSTALLED}\n"},
    {"name": "stderr: DATI is a file", "files": None, "setup": lambda d: open(os.path.join(d, "DATI"), "w").close(),
     "end": "fatal",
     "err": "versimacchinatore: DATI/Frasi: cartella non trovata (Path not found); DATI non è una cartella\n" + CHECK},
    {"name": "stderr: 201 phrases", "files": files(Frasi=crlf([f"FRASE {i}" for i in range(201)] + ["*"])),
     "end": "fatal",
     "err": "versimacchinatore: DATI/Frasi, riga 201, elemento 201: troppi elementi per l'elenco "
            "(Subscript out of range); Frasi ha più di 200 frasi prima dell'asterisco\n" + CHECK},
    {"name": "stderr: 201 phrases under the C locale", "locale": "C",
     "files": files(Frasi=crlf([f"FRASE {i}" for i in range(201)] + ["*"])), "end": "fatal",
     "err": "versimacchinatore: DATI/Frasi, riga 201, elemento 201: troppi elementi per l'elenco "
            "(Subscript out of range); Frasi ha piu' di 200 frasi prima dell'asterisco\n" + CHECK},
    {"name": "stderr: words without rhymes", "files": files(Parole=crlf(UNRHYMED)), "end": "fatal",
     "err": "versimacchinatore: arresto per errore: nessuna parola del vocabolario ha abbastanza rime "
            "(Too few rhymes)\n" + CHECK},
    {"name": "stderr: entries the screen shows wrongly", "files": ODD_FILES, "end": "poem", "err": ODD_LINE},
    {"name": "stderr: the shipped kind of vocabulary says nothing", "files": files(), "end": "poem", "err": ""},
    # Read, it would take an hour: it is refused before its first byte.
    {"name": "stderr: a sparse Parole2 of a terabyte", "files": files(), "setup": sparse_parole2, "end": "fatal",
     "err": "versimacchinatore: DATI/Parole2: file non leggibile (Path/File access error); il file supera i "
            "16 MiB, molto più di quanto un vocabolario possa contenere\n" + CHECK},
    # A FIFO swapped in between a check of the name and the open would hold the open up for ever.
    {"name": "stderr: a FIFO swapped in for Frasi as it is opened", "files": files(), "end": "fatal",
     "env": {"LD_PRELOAD": fifo_swap, "VM_FIFO_SWAP": "DATI/Frasi", "ASAN_OPTIONS": "verify_asan_link_order=0"},
     "err": "versimacchinatore: DATI/Frasi: file non leggibile (Path/File access error); non è un file\n" + CHECK},
]


def case_stderr(case, folder):
    """The real program on a pseudo-terminal, its standard error apart: after the report (or key
    2) and once the terminal is restored, exactly the expected lines."""
    if case["files"] is not None:
        write_dati(folder, case["files"])
    if "setup" in case:
        case["setup"](folder)
    env = dict(PTY_ENV, LANG=case.get("locale", "C.UTF-8"), LC_ALL=case.get("locale", "C.UTF-8"),
               **case.get("env", {}))
    err_path = os.path.join(folder, "stderr.txt")
    problems = []
    with open(err_path, "wb") as err, on_pty(program, folder, files=False, env=env, stderr=err) as run:
        if (problem := past_title_on_pty(run.master)) is not None:
            return [problem]
        if case["end"] == "fatal":
            if not read_until(run.master, HIT_ANY_KEY.encode(), 20):
                return ["no fatal report"]
            status = answer_report(run.proc.pid, lambda: os.write(run.master, b"z"), run.wait_exit)
            want_status = 1
        else:
            if not read_until(run.master, b"Nuova Poesia", 20):
                return ["no menu after the poem"]
            os.write(run.master, b"2")
            status = run.wait_exit(10)
            want_status = 0
        if status is None:
            return ["the program did not end"]
        if status != want_status:
            problems.append(f"exit status {status}, expected {want_status}")
        got = open(err_path, "rb").read()
        if got != case["err"].encode():
            problems.append(f"standard error\n{got.decode(errors='replace')!r}\nexpected\n{case['err']!r}")
    return problems


CASES += [dict(c, run=case_stderr) for c in STDERR_CASES]
CASES.append({"name": "escape sequences and control bytes in the phrases", "run": case_control_bytes})
CASES.append({"name": "a phrase too large for the memory", "run": case_out_of_memory})
CASES.append({"name": "a terminal in Latin-1", "run": case_latin1})
run_cases(CASES, lambda case, folder: case.get("run", run_case)(case, folder), workers=8)
