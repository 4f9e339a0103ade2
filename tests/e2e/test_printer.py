#!/usr/bin/env python3
"""Key S through a real print scheduler (run by with_cupsd.sh): the poem's bytes reach the
queue's device as one job per run; every refusal of the spooler ends in the fatal report with its
message and a clean terminal; lines already printed in the run are kept.

    with_cupsd.sh test_printer.py PROGRAM REPLAY [idle]

With "idle" (and CUPSD_TIMEOUT=2) the scheduler drops the open job's connection between two
print commands.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()
idle = len(sys.argv) > 3 and sys.argv[3] == "idle"


def jobs_of(queue):
    """The jobs the scheduler knows for the queue, ended or not."""
    return len(cups(f"lpstat -W all -o {queue}").strip().splitlines())


def start(folder, name, env):
    write_dati(folder)
    term = Term(program, folder, name, env=env)
    try:
        term.wait_text(TITLE_LINE.strip(), 10)
        term.keys(" ")
        return term, wait_poem(term, 20)
    except BaseException:
        term.close()  # the callers close it only once it is returned
        raise


def queue_env(queue):
    """The program's environment for printing on the given queue of the private scheduler."""
    return {"LPDEST": queue, "CUPS_SERVER": os.environ["CUPS_SERVER"]}


def press_print(term, key, bells, lines):
    """Types the print key, then waits for its bell (the count of bells by then) and its lines."""
    term.keys(key)
    term.wait_bells(bells)
    wait_print(lines)


def case_prints(case, folder):
    queue = "q" + case["queue"]
    out = add_queue(queue)
    term, screen = start(folder, "print", queue_env(queue))
    problems = []
    try:
        lines = poem_problems(screen)[1]
        jobs = jobs_of(queue)
        bells = term.bells()
        press_print(term, "s", bells + 1, lines)
        if term.screen().text[1:] != screen.text[1:]:
            problems.append("printing changed the screen")
        press_print(term, "S", bells + 2, lines)
        term.keys("2")
        if term.wait_exit(15) != 0:
            problems.append("exit status after key 2 is not 0")
        problems += term.clean_terminal_problems()
        cups("cupsd_wait_idle")
        want = expected_print(screen, lines) * 2
        got = printed_lines(printed(out))
        if got != want:
            problems.append(f"printed {got}, expected {want}")
        made = jobs_of(queue) - jobs
        if made != 1:
            problems.append(f"{made} print jobs for one run")
    finally:
        term.close()
    return problems


def case_refused(case, folder):
    queue = "q" + case["queue"]
    out = add_queue(queue)
    env = {"CUPS_SERVER": os.environ["CUPS_SERVER"]}
    if case.get("lpdest", True):
        env["LPDEST"] = case.get("dest", queue)
    if "server" in case:
        env["CUPS_SERVER"] = os.path.join(os.environ["CUPSD_DIR"], case["server"])
    if "setup" in case:
        cups(case["setup"].format(q=queue))
    term, screen = start(folder, "refused", env)
    problems = []
    try:
        term.keys("S")
        shown = term.wait_text(HIT_ANY_KEY, 20)
        if report_row(shown, case["message"]) is None:
            problems.append(f"no report of {case['message']!r}:\n{shown.dump()}")
        if answer_fatal(term) != 1:
            problems.append("exit status after the fatal report is not 1")
        problems += term.clean_terminal_problems()
        if printed(out):
            problems.append(f"bytes reached the refusing queue: {printed(out)!r}")
    finally:
        term.close()
    return problems


def case_kept_after_stop(case, folder):
    """The queue is stopped after a first print: the open job goes on taking the poem and is
    printed once the queue runs again."""
    queue = "q" + case["queue"]
    out = add_queue(queue)
    term, screen = start(folder, "kept", queue_env(queue))
    problems = []
    try:
        lines = poem_problems(screen)[1]
        bells = term.bells()
        press_print(term, "S", bells + 1, lines)
        cups(f"cupsdisable {queue}")
        press_print(term, "S", bells + 2, lines)
        term.keys("2")
        if term.wait_exit(15) != 0:
            problems.append("exit status after key 2 is not 0")
        problems += term.clean_terminal_problems()
        cups(f"cupsenable {queue}; cupsd_wait_idle")
        want = expected_print(screen, lines) * 2
        if printed_lines(printed(out)) != want:
            problems.append(f"printed {printed_lines(printed(out))}, expected {want}")
    finally:
        term.close()
    return problems


def case_kept_after_drop(case, folder):
    """The scheduler drops the open job's connection while the menu waits, then the queue is
    stopped or stops taking new jobs: the next print command still goes into the run's job, and
    both copies reach the device once the queue runs again."""
    queue = "q" + case["queue"]
    out = add_queue(queue)
    term, screen = start(folder, "drop", queue_env(queue))
    problems = []
    try:
        lines = poem_problems(screen)[1]
        jobs = jobs_of(queue)
        bells = term.bells()
        term.keys("S")
        term.wait_bells(bells + 1)
        time.sleep(float(os.environ.get("CUPSD_TIMEOUT", "2")) + 3)
        cups(case["change"].format(q=queue))
        press_print(term, "S", bells + 2, lines)
        if any(HIT_ANY_KEY in row for row in term.screen().text):
            problems.append("the second print failed:\n" + term.screen().dump())
            answer_fatal(term)
        else:
            term.keys("2")
            if term.wait_exit(15) != 0:
                problems.append("exit status after key 2 is not 0")
        problems += term.clean_terminal_problems()
        cups(case["undo"].format(q=queue) + "; cupsd_wait_idle")
        want = expected_print(screen, lines) * 2
        if printed_lines(printed(out)) != want:
            problems.append(f"printed {printed_lines(printed(out))}, expected {want}")
        made = jobs_of(queue) - jobs
        if made != 1:
            problems.append(f"{made} print jobs for one run")
    finally:
        term.close()
    return problems


if idle:
    CASES = [{"name": "connection dropped, queue then rejecting jobs: both copies kept", "run": case_kept_after_drop,
              "queue": "droprej", "change": "cupsreject {q}", "undo": "cupsaccept {q}"},
             {"name": "connection dropped, queue then stopped: both copies kept", "run": case_kept_after_drop,
              "queue": "dropstop", "change": "cupsdisable {q}", "undo": "cupsenable {q}"}]
else:
    CASES = [
        {"name": "s and S print the poem, one job", "run": case_prints, "queue": "print"},
        {"name": "no scheduler running", "run": case_refused, "queue": "nosched", "server": "absent.sock",
         "message": "Device unavailable"},
        {"name": "no default destination", "run": case_refused, "queue": "nodefault", "lpdest": False,
         "message": "Device unavailable"},
        {"name": "default destination unknown", "run": case_refused, "queue": "unknown", "dest": "nosuch",
         "message": "Device unavailable"},
        {"name": "stopped queue", "run": case_refused, "queue": "stopped", "setup": "cupsdisable {q}",
         "message": "Device fault"},
        {"name": "queue rejecting jobs", "run": case_refused, "queue": "rejecting", "setup": "cupsreject {q}",
         "message": "Permission denied"},
        {"name": "queue stopped after a first print: both copies kept", "run": case_kept_after_stop,
         "queue": "kept"},
    ]

run_cases(CASES, lambda case, folder: case["run"](case, folder), workers=7)
