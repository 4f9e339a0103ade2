#!/usr/bin/env python3
"""The command line of the real program: --help, --version and an unknown argument, each with
its text on the right stream and its exit status, through pipes and in a real terminal, where
the program must leave the terminal exactly as it found it and send it nothing but its text.

    test_command_line.py PROGRAM REPLAY
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()

USAGE_FIRST = "Uso: versimacchinatore [--help | --version]"
VERSION = "versimacchinatore 2.1"
UNKNOWN = ["versimacchinatore: argomento sconosciuto: --colori", "Usare --help per l'elenco."]

# Each row: the arguments, the exit status, the first lines of standard output and the whole of
# standard error.
CASES = [
    {"name": "--help", "args": ["--help"], "status": 0, "out": [USAGE_FIRST, ""], "err": []},
    {"name": "-h", "args": ["-h"], "status": 0, "out": [USAGE_FIRST, ""], "err": []},
    {"name": "--version", "args": ["--version"], "status": 0, "out": [VERSION], "err": []},
    {"name": "-V", "args": ["-V"], "status": 0, "out": [VERSION], "err": []},
    {"name": "unknown argument", "args": ["--colori"], "status": 2, "out": [], "err": UNKNOWN},
]


def through_pipes(case, folder):
    done = subprocess.run([program] + case["args"], cwd=folder, capture_output=True, timeout=20,
                          stdin=subprocess.DEVNULL)
    problems = []
    if done.returncode != case["status"]:
        problems.append(f"exit status {done.returncode}, expected {case['status']}")
    out = done.stdout.decode("ascii", errors="replace")
    if out.split("\n")[:len(case["out"])] != case["out"] or (out != "") != bool(case["out"]) or \
            (out and not out.endswith("\n")):
        problems.append(f"standard output {done.stdout!r}")
    if done.stderr.decode("ascii", errors="replace") != "".join(line + "\n" for line in case["err"]):
        problems.append(f"standard error {done.stderr!r}")
    return problems


def in_terminal(case, folder):
    problems = []
    with running([program] + case["args"], folder, "cmdline", files=False) as term:
        status = term.wait_exit(15)
        if status != case["status"]:
            problems.append(f"exit status {status}, expected {case['status']}")
        problems += term.clean_terminal_problems()
        sent = term.sent_bytes()
        sent = sent[:sent.find(b"AFTER")]
        # Text and line ends only: no escape sequence, no mode change, no bell.
        stray = sorted({b for b in sent if b < 0x20 and b not in (0x0A, 0x0D) or b >= 0x7F})
        if stray:
            problems.append(f"bytes other than text sent to the terminal: {stray} in {sent[:200]!r}")
        shown = [row.rstrip() for row in term.screen().text]
        want = case["out"] + case["err"]
        if shown[:len(want)] != want:
            problems.append(f"the terminal shows {shown[:len(want) + 1]}, expected {want}")
    return problems


WRITE_FAILED = "versimacchinatore: errore di scrittura sullo standard output\n"


def into_full_device(case, folder):
    """An answer that standard output does not take (a full disk) is a failure: a message on
    standard error and exit status 1, as the standard tools do."""
    with open("/dev/full", "w") as full:
        done = subprocess.run([program] + case["args"], cwd=folder, stdout=full, stderr=subprocess.PIPE,
                              timeout=20, stdin=subprocess.DEVNULL)
    problems = []
    if done.returncode != 1:
        problems.append(f"exit status {done.returncode}, expected 1")
    if done.stderr.decode("ascii", errors="replace") != WRITE_FAILED:
        problems.append(f"standard error {done.stderr!r}")
    return problems


ANSWERS = [c for c in CASES if c["out"]]
run_cases([dict(c, name=f"{c['name']} through pipes", run=through_pipes) for c in CASES] +
          [dict(c, name=f"{c['name']} in a terminal", run=in_terminal) for c in CASES] +
          [dict(c, name=f"{c['name']} into /dev/full", run=into_full_device) for c in ANSWERS],
          lambda case, folder: case["run"](case, folder))
