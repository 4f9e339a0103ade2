#!/usr/bin/env python3
"""Keeping poems as PDF files: the PDF printer driver's queue made the default destination, as
the README tells a user to do, turns the poems printed with key S into a PDF file holding their
lines. Run by with_cupsd.sh --own-mounts.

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
    term.keys("S")
    term.wait_bells(bells + 1)
    wait_print(term)
    return poem_lines(screen, lines)


def pdf_lines(path):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, check=True, timeout=60)
    return [line.strip() for line in text.stdout.decode("utf-8", errors="replace").splitlines() if line.strip()]


def wait_pdfs(timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = glob.glob(os.path.join(PDF_FOLDER, "*.pdf"))
        if found:
            return found
        time.sleep(0.2)
    return []


def case_two_poems_one_file(case, folder):
    problems = []
    # No LPDEST: the program finds the PDF queue as the scheduler's default destination.
    env = {"CUPS_SERVER": os.environ["CUPS_SERVER"]}
    with on_first_poem(program, folder, "pdf", env=env) as (term, first):
        want = print_poem(term, first, 0)
        term.keys("1")
        # A new poem is composed in a blink; it shows as other lines under a final status line.
        second = term.wait_for(lambda s: s.text[2:] != first.text[2:] and STATUS_FINAL.match(s.row(1)[:27])
                               and menu_item_at(s) is not None, 30, "the next poem")
        want += print_poem(term, second, term.bells())
        problems += end_with_key_2(term)
        cups("cupsd_wait_idle")
        pdfs = wait_pdfs()
        if len(pdfs) != 1:
            problems.append(f"{len(pdfs)} PDF files for one run: {pdfs}")
        elif pdf_lines(pdfs[0]) != want:
            problems.append(f"the PDF holds {pdf_lines(pdfs[0])}, expected {want}")
    return problems


run_cases([{"name": "two poems printed in one run: one PDF with both", "run": case_two_poems_one_file}],
          lambda case, folder: case["run"](case, folder), workers=1)
