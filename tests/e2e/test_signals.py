#!/usr/bin/env python3
"""Ctrl-C, SIGTERM and SIGHUP end the program at once wherever it is, with status 128 + signal
and the terminal as it was found; an open print job is finished first.

    test_signals.py PROGRAM REPLAY            (countdown, composing, menu, fatal wait)
    with_cupsd.sh test_signals.py PROGRAM REPLAY printing
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()
printing = len(sys.argv) > 3 and sys.argv[3] == "printing"

SIGNALS = [("Ctrl-C", signal.SIGINT), ("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)]


def composing(screen):
    return screen.row(1).startswith(" 0 / ") and BANNER in screen.row(1) and \
        not any(HIT_ANY_KEY in row for row in screen.text)


def deliver(term, sig):
    if sig == signal.SIGINT:
        term.key("C-c")
    else:
        term.kill(sig)


def case_signal(case, folder):
    state, sig = case["state"], case["signal"]
    env = {}
    out = None
    if state == "composing":
        write_dati(folder, slow_files(8))
    elif state == "fatal wait":
        files = good_files()
        files["Parole"] = None
        write_dati(folder, files)
    else:
        write_dati(folder)
    if state in ("printing", "open job"):
        queue = "q" + case["queue"]
        out = add_queue(queue)
        env = {"LPDEST": queue, "CUPS_SERVER": os.environ["CUPS_SERVER"]}
    term = Term(program, folder, "sig", env=env)
    problems = []
    lines = 0
    screen = None
    try:
        term.wait_text(TITLE_LINE.strip(), 10)
        if state == "countdown":
            term.wait_for(lambda s: s.row(9)[28:].strip().endswith("sec."), 5, "the countdown")
        elif state == "composing":
            # Rhyme sets are capped at 10,000 cheap attempts, so even this slow vocabulary is
            # composed within some tens of milliseconds: the signal follows the key that ends the
            # countdown at once and lands in the loading, the composing or the first menu polls.
            term.keys(" ")
        elif state == "fatal wait":
            term.keys(" ")
            term.wait_text(HIT_ANY_KEY, 10)
            time.sleep(0.7)
        else:
            term.keys(" ")
            screen = wait_poem(term, 20)
            lines = poem_problems(screen)[1]
            if state == "open job":
                bells = term.bells()
                term.keys("S")
                term.wait_bells(bells + 1)
                wait_print(lines)
            elif state == "printing":
                term.keys("S")  # the signal comes while the lines go out, or right after
        shown = term.screen()
        sent = time.time()
        deliver(term, sig)
        status = term.wait_exit(case.get("limit", 5))
        if status != 128 + sig:
            problems.append(f"exit status {status}, expected {128 + sig}")
        seconds = time.time() - sent
        if seconds > case.get("limit", 5):
            problems.append(f"the program took {seconds:.1f} s to end")
        problems += term.clean_terminal_problems()
        # The last screen stays on the normal terminal as after key 2, the shell's output right
        # below it. The countdown and the menu item go on changing up to the signal.
        if state == "composing":
            if term.left_behind()[1] == 1:
                problems.append("nothing of the program's screen was left behind")
        else:
            problems += screen_left_problems(term, shown, unstable={"countdown": (9,), "menu": (1,),
                                                                     "open job": (1,), "printing": (1,)}.get(state, ()))
        if out is not None:
            cups("cupsd_wait_idle")
            got = printed_lines(printed(out))
            want = expected_print(screen, lines)
            # A signal in the middle of the print command ends it at once: what was sent up to
            # then is printed, nothing else. With the job already open, all of it.
            if got != want[:len(got)] or (state == "open job" and got != want):
                problems.append(f"printed {got}, expected {want if state == 'open job' else 'a beginning of it'}")
    finally:
        term.close()
    return problems


if printing:
    STATES = ["printing", "open job"]
else:
    STATES = ["countdown", "composing", "menu", "fatal wait"]  # "composing": see case_signal
CASES = []
for state in STATES:
    for name, sig in SIGNALS:
        label = "right after the countdown's key (loading, composing)" if state == "composing" else f"during the {state}"
        case = {"name": f"{name} {label}", "state": state, "signal": sig,
                "queue": f"{state.replace(' ', '')}{int(sig)}"}
        CASES.append(case)

run_cases(CASES, lambda case, folder: case_signal(case, folder), workers=12)
