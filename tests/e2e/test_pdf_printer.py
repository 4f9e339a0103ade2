#!/usr/bin/env python3
"""Keeping poems as PDF files: the PDF printer driver's queue made the default destination, as
the README tells a user to do, turns each poem printed with key S into a PDF file holding its
lines, there as soon as the print command is done, while the program still runs. Run by
with_cupsd.sh --own-mounts.

    with_cupsd.sh --own-mounts test_pdf_printer.py PROGRAM REPLAY
"""

import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()

# The README's setup: the driver's queue, its text kept as text in the PDF, and made the default.
cups("cupsd_add_pdf_queue PDF && lpadmin -p PDF -o pdftops-renderer-default=pdftocairo && lpadmin -d PDF")
PDF_FOLDER = os.path.join(os.environ["CUPSD_DIR"], "pdf")


def print_poem(term, screen, bells):
    """Types S for the poem on screen and returns its lines as printed, without their indent."""
    lines = poem_problems(screen, first_poem=bells == 0)[1]
    print_and_wait(term)
    return poem_lines(screen, lines)


def pdf_lines(path):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, check=True, timeout=60)
    return [line.strip() for line in text.stdout.decode("utf-8", errors="replace").splitlines() if line.strip()]


def wait_pdfs(count, timeout=30):
    """Waits for `count` PDF files; those there by then, oldest first."""
    deadline = time.time() + timeout
    while True:
        found = sorted(glob.glob(os.path.join(PDF_FOLDER, "*.pdf")), key=os.path.getmtime)
        if len(found) >= count or time.time() > deadline:
            return found
        time.sleep(0.2)


def case_two_poems_two_files(case, folder):
    problems = []
    # No LPDEST: the program finds the PDF queue as the scheduler's default destination.
    env = {"CUPS_SERVER": os.environ["CUPS_SERVER"]}
    with on_first_poem(program, folder, "pdf", env=env) as (term, first):
        wants = [print_poem(term, first, 0)]
        # The first poem's file comes while the program runs on.
        if len(wait_pdfs(1)) != 1:
            problems.append("no PDF file for the first poem while the program runs")
        term.keys("1")
        # A new poem is composed in a blink; it shows as other lines under a final status line.
        second = term.wait_for(lambda s: s.text[2:] != first.text[2:] and STATUS_FINAL.match(s.row(1)[:27])
                               and menu_item_at(s) is not None, 30, "the next poem")
        wants.append(print_poem(term, second, term.bells()))
        problems += end_with_key_2(term)
        cups("cupsd_wait_idle")
        pdfs = wait_pdfs(2)
        got = [pdf_lines(pdf) for pdf in pdfs]
        if got != wants:
            problems.append(f"the PDF files hold {got}, expected {wants}")
    return problems


run_cases([{"name": "two poems printed in one run: a PDF for each", "run": case_two_poems_two_files}],
          lambda case, folder: case["run"](case, folder), workers=1)
