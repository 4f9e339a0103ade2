#!/usr/bin/env python3
"""Key S through a real print scheduler (run by with_cupsd.sh): the poem's bytes reach the
queue's device as one job per print command, printed while the program runs on; a spooler that
refuses ends the print command with a bell and its notice on row 24, the menu going on, and a
later S prints once the queue is back; lines already printed in the run are kept whatever
happens to the queue or the scheduler afterwards (stopped, rejecting, deleted, a crash). No line
is lost or printed twice.

    with_cupsd.sh test_printer.py PROGRAM REPLAY [idle | restart]

With "idle" (and CUPSD_TIMEOUT=2) the scheduler drops idle connections between two print
commands; with "restart" the scheduler is killed or shut down and started again between them,
one case at a time.
"""

import os
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()
mode = sys.argv[3] if len(sys.argv) > 3 else ""

NOTICE_ROW, NOTICE_COLUMN, NOTICE_COLOUR = 24, 11, 12
NOTICES = {
    "Device unavailable": "STAMPA NON RIUSCITA: STAMPANTE NON DISPONIBILE",
    "Device timeout": "STAMPA NON RIUSCITA: LA STAMPANTE NON RISPONDE",
    "Out of paper": "STAMPA NON RIUSCITA: CARTA ESAURITA",
    "Device fault": "STAMPA NON RIUSCITA: GUASTO DELLA STAMPANTE",
    "Permission denied": "STAMPA NON RIUSCITA: STAMPA NON PERMESSA",
    "Device I/O error": "STAMPA NON RIUSCITA: ERRORE DI STAMPA",
    "cancelled": "STAMPA NON RIUSCITA: STAMPA ANNULLATA",
}


def jobs_of(queue):
    """The jobs the scheduler knows for the queue, ended or not."""
    return len(cups(f"lpstat -W all -o {queue}").strip().splitlines())


def notice_problems(screen, cause):
    """What is wrong with the notice of a failed print command on the screen."""
    want = NOTICES[cause]
    row = screen.row(NOTICE_ROW)
    if row != " " * (NOTICE_COLUMN - 1) + want + " " * (COLUMNS - NOTICE_COLUMN + 1 - len(want)):
        return [f"row {NOTICE_ROW} is {row!r}, not the notice {want!r}"]
    wrong = [c for c in range(NOTICE_COLUMN, NOTICE_COLUMN + len(want))
             if row[c - 1] != " " and screen.colour_at(NOTICE_ROW, c) != NOTICE_COLOUR]
    return [f"the notice is not in colour {NOTICE_COLOUR} at columns {wrong[:5]}"] if wrong else []


class Run:
    """One run of the program past its title, printing on the private scheduler."""

    def __init__(self, folder, name, env):
        write_dati(folder)
        self.term = Term(program, folder, name, env=env)
        try:
            self.screen = first_poem(self.term)
        except BaseException:
            self.term.close()
            raise
        self.lines = poem_problems(self.screen)[1]
        self.copy = expected_print(self.screen, self.lines)
        self.printed = 0  # print commands that sent the whole poem

    def press_print(self, key="S", out=None):
        """Types the print key, then waits for its bell and its lines; with out, the queue's
        device, until the job is printed there, while the program runs on."""
        print_and_wait(self.term, key)
        self.printed += 1
        if out is not None:
            cups("cupsd_wait_idle")
            got = printed_lines(printed(out))
            if got != self.copy * self.printed:
                return [f"print command {self.printed} is not on paper while the program runs: {got}"]
        return []

    def press_failing_print(self, cause):
        """Types S, which must fail with the cause: two bells (S's, the failure's), the notice, and
        the menu going on. Returns what is wrong."""
        bells = self.term.bells()
        self.term.keys("S")
        try:
            shown = self.term.wait_for(lambda s: NOTICES[cause] in s.row(NOTICE_ROW), 20, "the notice")
        except AssertionError as error:
            return [str(error)]
        problems = notice_problems(shown, cause)
        if self.term.wait_bells(bells + 2) != bells + 2:
            problems.append(f"{self.term.bells() - bells} bells for the failed S instead of 2")
        if any(HIT_ANY_KEY in row for row in shown.text):
            problems.append("the failed S ended in a report:\n" + shown.dump())
        if shown.text[1:NOTICE_ROW - 1] != self.screen.text[1:NOTICE_ROW - 1]:
            problems.append("the failed S changed the poem:\n" + shown.dump())
        # The menu goes on: row 1 shows another item within a few seconds.
        item = menu_item_at(shown)
        try:
            self.term.wait_for(lambda s: menu_item_at(s) != item, 5, "the menu going on")
        except AssertionError as error:
            problems.append(str(error))
        return problems

    def end(self, copies, queue_out, undo=None):
        """Key 2, a clean end, then the device must hold exactly `copies` copies of the poem."""
        problems = end_with_key_2(self.term)
        if undo:
            cups(undo)
        cups("cupsd_wait_idle")
        want = self.copy * copies
        got = printed_lines(printed(queue_out))
        self.counts = (self.printed * len(self.copy), len(want), len(got))
        if got != want:
            problems.append(f"printed {len(got)} lines, expected {len(want)}: {got}")
        return problems


def printing_case(case, folder):
    """The skeleton of every case: a queue of its own, the program started on it, the case's
    steps (a print, a failing print, a change to the scheduler, a pause), key 2, and the lines
    that reached the device."""
    queue = "q" + case["queue"]
    if "state" in case:
        # A queue that reports the state keyword from its first job on.
        cups(f"cupsd_add_capture_queue {queue} {case['state']}")
        out = os.path.join(os.environ["CUPSD_DIR"], queue + ".out")
    else:
        out = add_queue(queue)
    env = {"CUPS_SERVER": os.environ["CUPS_SERVER"]}
    if case.get("lpdest", True):
        env["LPDEST"] = case.get("dest", queue)
    if "server" in case:
        env["CUPS_SERVER"] = os.path.join(os.environ["CUPSD_DIR"], case["server"])
    mute = None
    if case.get("mute"):
        # A scheduler that takes the connection and never answers: listening, never accepting.
        mute = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        env["CUPS_SERVER"] = os.path.join(folder, "mute.sock")
        mute.bind(env["CUPS_SERVER"])
        mute.listen(8)
    if "setup" in case:
        cups(case["setup"].format(q=queue))
    run = Run(folder, case["queue"], env)
    problems = []
    try:
        jobs = jobs_of(queue)
        for step in case["steps"]:
            kind, _, arg = step.partition(" ")
            if kind == "print":
                problems += run.press_print(arg or "S", out if case.get("at_once") else None)
                # Rows 2 to 23; row 24 may hold an earlier failure's notice.
                shown = run.term.screen()
                if shown.text[1:NOTICE_ROW - 1] != run.screen.text[1:NOTICE_ROW - 1]:
                    problems.append("printing changed the screen:\n" + shown.dump())
            elif kind == "fail":
                problems += run.press_failing_print(arg)
            elif kind == "cups":
                cups(arg.format(q=queue, out=out))
            elif kind == "idle":
                # A pause longer than the scheduler's Timeout, after which it drops a connection
                # left idle: the time is the subject (the program keeps none between commands).
                time.sleep(float(os.environ.get("CUPSD_TIMEOUT", "2")) + 3)
        problems += run.end(case["copies"], out, case.get("undo", "true").format(q=queue))
        if "jobs" in case and jobs_of(queue) - jobs != case["jobs"]:
            problems.append(f"{jobs_of(queue) - jobs} print jobs, expected {case['jobs']}")
        sent, kept, received = run.counts
        print(f"     {case['name']}: {sent} lines sent by whole print commands, {kept} to keep, "
              f"{received} received", flush=True)
    finally:
        run.term.close()
        if mute is not None:
            mute.close()
    return problems


def refused(name, queue, cause, later=None, **options):
    """A case where S fails with the cause; with `later` (a command that puts the queue back),
    a second S after it prints the poem, alone, in a job of its own."""
    steps = ["fail " + cause]
    if later:
        steps += ["cups " + later, "print"]
    return dict(name=name, queue=queue, steps=steps, copies=1 if later else 0, **options)


workers = 7
if mode == "idle":
    CASES = [
        {"name": "idle connections dropped between two prints: both copies, two jobs", "queue": "dropped",
         "steps": ["print", "idle", "print"], "copies": 2, "jobs": 2},
        {"name": "idle, then the queue rejecting jobs: the first copy kept, the second refused",
         "queue": "droprej", "steps": ["print", "idle", "cups cupsreject {q}", "fail Permission denied"],
         "undo": "cupsaccept {q}", "copies": 1, "jobs": 1},
    ]
elif mode == "restart":
    # The scheduler is shared by the cases: these run one after the other.
    workers = 1
    CASES = [
        {"name": "scheduler killed and restarted after a first print: both copies kept", "queue": "crash",
         "steps": ["print", "cups cupsd_crash_restart", "print"], "copies": 2},
        {"name": "scheduler restarted gracefully after a first print: both copies kept", "queue": "graceful",
         "steps": ["print", "cups cupsd_graceful_restart", "print"], "copies": 2, "jobs": 2},
    ]
else:
    CASES = [
        {"name": "s and S print the poem, a job each, each on paper while the program runs",
         "queue": "print", "steps": ["print s", "print S"], "copies": 2, "jobs": 2, "at_once": True},
        refused("no scheduler running", "nosched", "Device unavailable", server="absent.sock"),
        refused("no default destination", "nodefault", "Device unavailable", lpdest=False),
        refused("default destination unknown", "unknown", "Device unavailable", dest="nosuch"),
        refused("stopped queue, then started", "stopped", "Device fault", later="cupsenable {q}",
                setup="cupsdisable {q}", jobs=1),
        refused("queue rejecting jobs, then accepting", "rejecting", "Permission denied",
                later="cupsaccept {q}", setup="cupsreject {q}", jobs=1),
        refused("printer reports a paper jam", "jammed", "Device fault", state="media-jam-error"),
        refused("printer reports media empty", "empty", "Out of paper", state="media-empty-error"),
        refused("printer off line", "offline", "Device timeout", state="offline-warning"),
        refused("scheduler never answers", "mute", "Device timeout", mute=True),
        refused("user not allowed on the queue, then allowed", "denied", "Permission denied",
                setup="lpadmin -p {q} -u deny:$(id -un)", later="lpadmin -p {q} -u allow:all", jobs=1),
        # The queue is stopped once the first copy is on paper: a job stopped on its way to the
        # device is started again from its beginning when the queue is started, which prints
        # its first lines twice whatever the program does.
        {"name": "queue stopped after a first print: the first copy kept, the second refused",
         "queue": "kept", "steps": ["print", "cups cupsd_wait_idle {q}", "cups cupsdisable {q}",
                                    "fail Device fault"],
         "undo": "cupsenable {q}", "copies": 1, "jobs": 1},
        {"name": "queue deleted after a first print, then added again: the first copy kept",
         "queue": "deleted",
         "steps": ["print", "cups cupsd_wait_idle", "cups lpadmin -x {q}", "fail Device unavailable",
                   "cups lpadmin -p {q} -E -v capture:{out}", "print"], "copies": 2},
        {"name": "every job cancelled after a first print: the next S prints in a job of its own",
         "queue": "cancel", "steps": ["print", "cups cupsd_wait_idle", "cups cancel -a {q}", "print"],
         "copies": 2, "jobs": 2},
    ]

run_cases(CASES, printing_case, workers=workers)
