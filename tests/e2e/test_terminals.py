#!/usr/bin/env python3
"""Every common terminal type and window size is taken and handed back whole: the program starts
on it, shows the title, ends on key 2 with status 0 and leaves the terminal's mode and its scroll
region as they were, also on a window taller than 25 rows whose shell had its prompt on the
bottom row; a signal while the terminal is being set up undoes what was set up so far.

    test_terminals.py PROGRAM REPLAY WRITE_FAULT_LIBRARY
"""

import os
import signal
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()
write_fault = os.path.abspath(sys.argv[3])

# The shell's output fills the window before the program starts, so that its prompt stands on the
# bottom row, as after a build.
FULL_WINDOW = ["bash", "-c", 'seq 300; exec "$0"', program]


def case_terminal_type(case, folder):
    """One terminal type at 80 x 25: the title, key 2, status 0, the terminal as it was."""
    with on_first_poem(program, folder, case["term"], term=case["term"]) as (term, poem):
        # A type without colours shows the poem in the terminal's own.
        problems = [p for p in poem_problems(poem)[0] if case["colours"] or "colour" not in p]
        # The terminal left as it was found: its mode, its modes and its scroll region.
        problems += end_with_key_2(term)
    return problems


def case_window(case, folder):
    """A window of any height whose prompt stood on the bottom row: after key 2 the whole window
    scrolls again, and the poem is left right above the shell's next output on the bottom row."""
    width, height = case["size"]
    with running(FULL_WINDOW, folder, "window", width=width, height=height) as term:
        term.wait_text(TITLE_LINE.strip(), 10, rows=height, columns=width)
        term.keys(" ")
        shown = term.wait_for(lambda s: STATUS_FINAL.match(s.row(1)[:27]) and menu_item_at(s) is not None,
                              30, "a finished poem and the menu", rows=height, columns=width)
        lines = poem_problems(shown)[1]
        term.keys("2")
        problems = [] if term.wait_exit(15) == 0 else ["exit status after key 2 is not 0"]
        problems += term.clean_terminal_problems()
        left = term.screen(height, width)
        if not left.row(height).startswith("AFTER"):
            problems.append(f"the shell's output is not on the bottom row:\n{left.dump()}")
        else:
            # The poem's last line stands right above it, and the poem's other rows above that (the
            # menu on row 1 may have turned since).
            for offset, r in enumerate(range(lines + 2, 1, -1), start=1):
                if left.row(height - offset)[:COLUMNS].rstrip() != shown.row(r).rstrip():
                    problems.append(f"row {r} of the poem not left {offset} rows above the shell's "
                                    f"output:\n{left.dump()}")
                    break
    return problems


def case_signal_during_set_up(case, folder):
    """A deadly signal the moment the alternate screen reaches the terminal (raised by a write
    preloaded into the program): the program dies of it, the terminal back on its normal screen
    with the cursor shown and its mode as it was."""
    write_dati(folder)
    master, slave = os.openpty()
    found = termios.tcgetattr(slave)
    env = dict(PTY_ENV, TERM="xterm-256color", LD_PRELOAD=write_fault, VM_WRITE_FAULT_AT="\x1b[?1049h",
               VM_WRITE_FAULT=f"SIGNAL:{int(case['signal'])}", ASAN_OPTIONS="verify_asan_link_order=0")
    proc = subprocess.Popen(["bash", "-c", 'ulimit -c 0; exec "$0"', program], cwd=folder, stdin=slave,
                            stdout=slave, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    problems = []
    try:
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            return ["the program did not die of the signal"]
        left = termios.tcgetattr(slave)
        # With the terminal's side closed, what the program sent is read to its end.
        os.close(slave)
        slave = None
        seen = read_to_end(master)
        if b"\x1b[?1049h" not in seen:
            problems.append("the alternate screen never came")
        if proc.returncode not in (-case["signal"], 128 + case["signal"]):
            problems.append(f"status {proc.returncode}, not that of {case['signal'].name}")
        if seen.rfind(b"\x1b[?1049h") > seen.rfind(b"\x1b[?1049l"):
            problems.append("the alternate screen was left on")
        if seen.rfind(b"\x1b[?25l") > seen.rfind(b"\x1b[?25h"):
            problems.append("the cursor was left hidden")
        if left != found:
            problems.append("the terminal's mode was not put back")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        os.close(master)
        if slave is not None:
            os.close(slave)
    return problems


TYPES = ["xterm", "xterm-256color", "screen", "tmux-256color", "linux", "linux-16color", "putty",
         "putty-256color", "vt220", "rxvt-unicode", "cygwin"]
CASES = [{"name": f"TERM={t}", "term": t, "colours": t != "vt220", "run": case_terminal_type} for t in TYPES]
CASES += [{"name": f"a window of {w} x {h}, the prompt on its bottom row", "size": (w, h), "run": case_window}
          for w, h in ((80, 25), (90, 32), (120, 50))]
CASES += [{"name": f"{s.name} as the alternate screen reaches the terminal", "signal": s,
           "run": case_signal_during_set_up} for s in (signal.SIGALRM, signal.SIGUSR1, signal.SIGSEGV)]

missing = [t for t in TYPES if subprocess.run(["infocmp", t], capture_output=True).returncode != 0]
if missing:
    print(f"the terminal descriptions of {' '.join(missing)} are missing: install ncurses-term "
          "(scripts/install-deps.sh does)")
    sys.exit(1)
run_cases(CASES, lambda case, folder: case["run"](case, folder), workers=8)
