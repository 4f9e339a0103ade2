#!/usr/bin/env python3
"""The vocabulary checker's command line and the advice it gives, as a user meets them: --help and
--version answer on standard output with status 0; a wrong command line is refused with status 2;
the vocabulary it is given passes with the word lists it reads by default; a file whose lines end
in a line feed alone is told once; the advice for an unknown word names the lists file to add it
to, given with --lists. The same cases run on the checker of the build tree and, from
test_installed.py, on the installed one.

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


def run(checker, *args):
    done = subprocess.run([checker] + list(args), capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def copy_vocabulary(vocabulary, folder, change=lambda name, data: data):
    """A copy of the vocabulary in folder/DATI, each file passed through change."""
    dati = os.path.join(folder, "DATI")
    os.makedirs(dati)
    for name in FILES:
        with open(os.path.join(vocabulary, name), "rb") as f:
            data = f.read()
        with open(os.path.join(dati, name), "wb") as f:
            f.write(change(name, data))
    return dati


def line_count(data):
    return data.count(b"\n")


def cases(checker, name, version, lists, vocabulary):
    def help_answer(case, folder):
        problems = []
        if not os.path.isfile(lists):
            problems.append(f"the default lists {lists} are not there")
        for option in ("--help", "-h"):
            status, out, err = run(checker, option)
            if (status, err) != (0, ""):
                problems.append(f"{option}: status {status}, stderr {err!r}")
            if not out.startswith(f"Usage: {name} [FOLDER] [--lists FILE]\n"):
                problems.append(f"{option}: the usage does not begin with the command line:\n{out}")
            for told in ("--lists FILE", lists, "-V, --version", "Exit status"):
                if told not in out:
                    problems.append(f"{option}: the usage does not tell {told!r}:\n{out}")
        return problems

    def version_answer(case, folder):
        problems = []
        for option in ("--version", "-V"):
            answer = run(checker, option)
            if answer != (0, f"{name} {version}\n", ""):
                problems.append(f"{option}: {answer!r}")
        return problems

    def wrong_command_lines(case, folder):
        problems = []
        for arguments, told in [(["--frob"], 'unknown option "--frob"'),
                                (["--lists"], "missing file after --lists"),
                                ([vocabulary, vocabulary], "one FOLDER only")]:
            status, out, err = run(checker, *arguments)
            if status != 2 or out != "" or told not in err or f"{name} --help" not in err:
                problems.append(f"{arguments}: status {status}, stdout {out!r}, stderr {err!r}")
        return problems

    def vocabulary_passes(case, folder):
        status, out, err = run(checker, vocabulary)
        if status != 0 or not out.endswith(": every rule holds\n"):
            return [f"status {status} on {vocabulary}:\n{out}{err}"]
        return []

    def line_feeds_alone(case, folder):
        dati = copy_vocabulary(vocabulary, folder, lambda n, data: data.replace(b"\r\n", b"\n"))
        status, out, err = run(checker, dati)
        problems = [] if status == 1 else [f"status {status}, 1 expected"]
        told = [line for line in out.splitlines() if ": line end: " in line]
        if len(told) != len(FILES):
            problems.append(f"{len(told)} line end messages, one for each file expected:\n" + "\n".join(told))
        for name_ in FILES:
            with open(os.path.join(vocabulary, name_), "rb") as f:
                lines = line_count(f.read())
            want = (f"{dati}/{name_}:1: line end: line feed without carriage return on every line "
                    f"({lines}): ")
            if not any(line.startswith(want) for line in told):
                problems.append(f"no {want!r}")
        if len(out.splitlines()) > 40:
            problems.append(f"{len(out.splitlines())} lines of report for three files of line feeds")
        return problems

    def unknown_word_advice(case, folder):
        def misspell(n, data):
            if n != "Parole2":
                return data
            lines = data.split(b"\r\n")
            lines[0] = UNKNOWN_WORD
            return b"\r\n".join(lines)

        dati = copy_vocabulary(vocabulary, folder, misspell)
        own = os.path.join(folder, "my_lists.txt")
        shutil.copyfile(lists, own)
        problems = []
        for arguments, where in [([], f"a copy of {lists}, given with --lists FILE"),
                                 (["--lists", own], f"{own} (given with --lists)")]:
            status, out, err = run(checker, dati, *arguments)
            spelling = [line for line in out.splitlines()
                        if line.startswith(f"{dati}/Parole2:1: spelling: ") and UNKNOWN_WORD.decode() in line]
            if status != 1 or len(spelling) != 1 or where not in spelling[0]:
                problems.append(f"{arguments}: status {status}, the advice {spelling!r} does not name {where!r}")
        return problems

    return [
        {"name": "--help and -h: the usage on standard output, naming --lists and the lists read",
         "run": help_answer},
        {"name": "--version and -V: the name and the version", "run": version_answer},
        {"name": "wrong command lines: status 2, what is wrong and where the usage is",
         "run": wrong_command_lines},
        {"name": "the vocabulary passes with the lists read by default", "run": vocabulary_passes},
        {"name": "line feeds alone: told once for each file", "run": line_feeds_alone},
        {"name": "an unknown word: the advice names the lists file to add it to, and --lists",
         "run": unknown_word_advice},
    ]


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    checker, name, version, lists, vocabulary = sys.argv[1:]
    run_cases(cases(os.path.abspath(checker), name, version, os.path.abspath(lists), vocabulary),
              lambda case, folder: case["run"](case, folder), workers=3)
