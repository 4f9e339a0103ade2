#!/usr/bin/env python3
"""The program away from an interactive terminal: standard input or output not a terminal, a
terminal type it cannot draw on, a write to the terminal that goes wrong once, and the keyboard
closed while the fatal report waits for a key (or while the menu polls).

    test_faults.py PROGRAM REPLAY WRITE_FAULT_LIBRARY
"""

import fcntl
import os
import struct
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()
write_fault = os.path.abspath(sys.argv[3])


def case_no_terminal_pipes(case, folder):
    write_dati(folder)
    done = subprocess.run([program], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, env=PTY_ENV,
                          timeout=10)
    problems = []
    if done.returncode != 1:
        problems.append(f"exit status {done.returncode}")
    if done.stderr != (NOT_A_TERMINAL + "\n").encode():
        problems.append(f"standard error {done.stderr!r}")
    if done.stdout:
        problems.append(f"written on standard output: {done.stdout!r}")
    return problems


def refusal_problems(term, want):
    """A program that refuses to start: exit status 1, and `want` the only bytes the terminal
    received (line ends as line feeds)."""
    problems = []
    status = term.wait_exit(10)
    if status != 1:
        problems.append(f"exit status {status}")
    sent = term.sent_bytes_to_the_end().split(b"AFTER")[0]
    if sent.replace(b"\r\n", b"\n") != want:
        problems.append(f"the terminal received {sent!r}")
    return problems


def case_no_terminal_in_tmux(case, folder):
    """One of the two streams redirected, the other the terminal: nothing but the message."""
    with open(os.path.join(folder, "input.txt"), "w") as f:
        f.write("2\n")
    problems = []
    with running(["bash", "-c", f'exec "$0" {case["redirect"]}', program], folder, "notty") as term:
        want = (NOT_A_TERMINAL + "\n").encode() if case["stderr_on_terminal"] else b""
        problems += refusal_problems(term, want)
        out = os.path.join(folder, "stdout.txt")
        if os.path.exists(out) and os.path.getsize(out):
            problems.append(f"written on standard output: {open(out, 'rb').read()!r}")
        if not case["stderr_on_terminal"]:
            err = open(os.path.join(folder, "stderr.txt"), "rb").read()
            if err != (NOT_A_TERMINAL + "\n").encode():
                problems.append(f"standard error {err!r}")
        problems += term.clean_terminal_problems()
    return problems


def case_terminal_type_refused(case, folder):
    """A terminal type the program cannot draw on is refused before the terminal's mode is
    touched, naming the type; a byte of it that is not printable is shown as "?". The message is in
    the locale's characters: "può" under UTF-8, "puo'" under the C locale, which lacks it."""
    locale = case.get("locale", "C.UTF-8")
    if case["term"] is None:
        argv = ["env", "-u", "TERM", f"LC_ALL={locale}", program]
    else:
        argv = ["env", f"LC_ALL={locale}", f"TERM={case['term']}", program]
    problems = []
    with running(argv, folder, "termtype") as term:
        can = "puo'" if locale == "C" else "può"
        want = f"versimacchinatore: questo tipo di terminale non si {can} usare (TERM={case['shown']})\n"
        problems += refusal_problems(term, want.encode())
        problems += term.clean_terminal_problems()
    return problems


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def case_write_fault(case, folder):
    """The update that draws the title row goes wrong once at the terminal: waited for, or
    followed by a whole repaint, so that the title stands on the screen with the next update and
    not only once the screen is cleared for the poem."""
    # A sanitized program must be told that its runtime is not the first library loaded.
    argv = ["env", f"LD_PRELOAD={write_fault}", f"VM_WRITE_FAULT={case['fault']}",
            "VM_WRITE_FAULT_AT=V E R S I", "ASAN_OPTIONS=verify_asan_link_order=0", program]
    problems = []
    with running(argv, folder, "writefault") as term:
        screen = term.wait_for(lambda s: s.row(9).rstrip().endswith("sec."), 10, "the countdown")
        if screen.row(2) != TITLE_LINE.ljust(COLUMNS) or screen.row(4).strip() != CREDIT:
            problems.append(f"the title rows after the failed write:\n{screen.dump()}")
        term.keys(" ")
        wait_poem(term, 20)
        problems += end_with_key_2(term)
    return problems


def case_keyboard_closed(case, folder):
    files = good_files()
    if case["state"] == "fatal wait":
        files["Frasi"] = None
    problems = []
    with on_pty(program, folder, files) as run:
        if (problem := past_title_on_pty(run.master)) is not None:
            return [problem]
        wanted = HIT_ANY_KEY.encode() if case["state"] == "fatal wait" else b"Nuova Poesia"
        if not read_until(run.master, wanted, 15):
            return [f"never showed {wanted!r}"]
        # Where the kernel does not show the wait, the keyboard may close in the report's pause,
        # after which the report's wait ends all the same.
        wait_key_wait(run.proc.pid, forever=case["state"] == "fatal wait")
        run.close_keyboard()
        if case["state"] == "fatal wait":
            status = run.wait_exit(5)
            if status is None:
                problems.append("the fatal wait did not end when the keyboard closed")
            elif status != 1:
                problems.append(f"exit status {status} after the keyboard closed")
        else:
            # The menu goes on turning at its pace without a keyboard; it must not spin. The share of
            # a processor it takes is measured over two seconds: the time is the subject here.
            before, start = cpu_seconds(run.proc.pid), time.time()
            time.sleep(2)
            share = (cpu_seconds(run.proc.pid) - before) / (time.time() - start)
            if run.proc.poll() is None and share > 0.5:
                problems.append(f"the menu spins without a keyboard: {share:.0%} of a processor")
    return problems


def case_keyboard_bytes(case, folder):
    """Bytes typed in the menu, each write after a pause: none of them is a command (no bell, the
    program goes on), and key 2 still ends the program."""
    problems = []
    with on_pty(program, folder) as run:
        if (problem := menu_on_pty(run.master)) is not None:
            return [problem]
        wait_key_wait(run.proc.pid)
        drain_output(run.master)
        before = bytes_read(run.proc.pid)
        for part in case["writes"]:
            os.write(run.master, part)
            # The pause between two writes is the subject: the decoder's wait for the rest of a
            # key (100 ms) against what comes later.
            time.sleep(case.get("pause", 0))
        # Every byte read, and the program back in its wait for a key.
        wait_taken(run.proc.pid, before, sum(len(part) for part in case["writes"]))
        if run.proc.poll() is not None:
            return [f"the program ended, status {run.proc.returncode}"]
        # Key 2 rings the one bell of what the program writes from here to its end.
        os.write(run.master, b"2")
        status = run.wait_exit(5)
        if status is None:
            return ["key 2 no longer ends the program"]
        if status != 0:
            problems.append(f"exit status {status} after key 2")
        bells = read_to_end(run.master).count(b"\x07") - 1
        if bells:
            problems.append(f"{bells} bells rang")
    return problems


def case_keyboard_gone(case, folder):
    """The keyboard's side of a pseudo-terminal that is not the controlling terminal closes: no
    hangup signal comes, and the program ends as that signal would have it, also when it was
    started with that signal blocked."""
    with on_pty(program, folder, blocked=case.get("blocked", ())) as run:
        if (problem := menu_on_pty(run.master)) is not None:
            return [problem]
        run.close_keyboard()
        status = run.wait_exit(5)
        if status is None:
            return ["the program went on without its terminal"]
        return [] if status == 128 + signal.SIGHUP else [f"exit status {status}, not 129"]


def case_huge_window(case, folder):
    """A window of any size, or a terminal description that claims any size, costs what 80 x 25
    costs: the program starts on it, shows the poem and ends by key 2, in a small part of the
    memory a screen of that size would take."""
    write_dati(folder)
    env = PTY_ENV
    if "description" in case:
        # A description of its own, compiled into the case's folder.
        rows, columns = case["description"]
        source = os.path.join(folder, "huge.ti")
        with open(source, "w") as out:
            out.write(f"vm-huge|a terminal that claims {columns} x {rows},\n"
                      f"\tlines#{rows}, cols#{columns}, use=tmux-256color,\n")
        subprocess.run(["tic", "-x", "-o", os.path.join(folder, "terminfo"), source], check=True,
                       capture_output=True)
        env = dict(PTY_ENV, TERM="vm-huge", TERMINFO=os.path.join(folder, "terminfo"))
    master, slave = os.openpty()
    os.set_blocking(master, False)
    rows, columns = case.get("size", (ROWS, COLUMNS))
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    proc = subprocess.Popen([program], cwd=folder, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                            env=env, start_new_session=True)
    os.close(slave)
    problems = []
    try:
        if (problem := menu_on_pty(master)) is not None:
            return [problem]
        os.write(master, b"2")
        deadline = time.time() + 10
        while time.time() < deadline:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid == proc.pid:
                break
            read_output(master, 0.05)
        else:
            return ["key 2 did not end the program"]
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            problems.append(f"exit status {proc.returncode} after key 2")
        # The largest resident size, in kilobytes: a few megabytes for the program itself.
        if usage.ru_maxrss > 200_000:
            problems.append(f"{usage.ru_maxrss} kB of memory for {case['name']}")
    finally:
        os.close(master)
        if proc.poll() is None and proc.returncode is None:
            proc.kill()
            proc.wait()
    return problems


CASES = [
    {"name": "stdin and stdout not terminals", "run": case_no_terminal_pipes},
    {"name": "stdout redirected to a file", "run": case_no_terminal_in_tmux, "redirect": ">stdout.txt",
     "stderr_on_terminal": True},
    {"name": "stdin redirected from a file", "run": case_no_terminal_in_tmux, "redirect": "<input.txt",
     "stderr_on_terminal": True},
    {"name": "both redirected, stderr to a file", "run": case_no_terminal_in_tmux,
     "redirect": "<input.txt >stdout.txt 2>stderr.txt", "stderr_on_terminal": False},
    {"name": "TERM=dumb: no cursor addressing", "run": case_terminal_type_refused, "term": "dumb",
     "shown": "dumb"},
    {"name": "TERM unknown", "run": case_terminal_type_refused, "term": "vt-sconosciuto",
     "shown": "vt-sconosciuto"},
    {"name": "TERM unset", "run": case_terminal_type_refused, "term": None, "shown": ""},
    {"name": "TERM empty", "run": case_terminal_type_refused, "term": "", "shown": ""},
    {"name": "TERM with an escape sequence in it", "run": case_terminal_type_refused,
     "term": "x\x1b[31m\x07", "shown": "x?[31m?"},
    {"name": "TERM=dumb under the C locale", "run": case_terminal_type_refused, "term": "dumb",
     "shown": "dumb", "locale": "C"},
    {"name": "a write to the terminal that takes nothing once", "run": case_write_fault,
     "fault": "EAGAIN"},
    {"name": "a write to the terminal that makes no progress once", "run": case_write_fault,
     "fault": "ZERO"},
    {"name": "a write to the terminal that fails once", "run": case_write_fault, "fault": "EIO"},
    {"name": "keyboard closed during the fatal wait", "run": case_keyboard_closed, "state": "fatal wait"},
    {"name": "keyboard closed during the menu", "run": case_keyboard_closed, "state": "menu"},
    {"name": "a window of 10000 x 10000", "run": case_huge_window, "size": (10000, 10000)},
    {"name": "a window of 65535 x 65535", "run": case_huge_window, "size": (65535, 65535)},
    {"name": "a description of 32767 x 32767", "run": case_huge_window, "description": (32767, 32767)},
    {"name": "a description of 2000 x 2000 in a window of 32767 x 32767", "run": case_huge_window,
     "description": (2000, 2000), "size": (32767, 32767)},
    {"name": "the keyboard's side closed without a hangup ends the program as SIGHUP",
     "run": case_keyboard_gone},
    {"name": "the keyboard's side closed, SIGHUP blocked at the start: ends as SIGHUP",
     "run": case_keyboard_gone, "blocked": {signal.SIGHUP}},
    {"name": "e grave in Latin-1, then Backspace", "run": case_keyboard_bytes, "writes": [b"\xe8\x7f"]},
    {"name": "200 bytes that are not UTF-8 in one write", "run": case_keyboard_bytes,
     "writes": [b"\xe8" * 200]},
    {"name": "Escape, then [2~ 40 ms later", "run": case_keyboard_bytes, "writes": [b"\x1b", b"[2~"],
     "pause": 0.04},
    {"name": "Escape, then OP 40 ms later", "run": case_keyboard_bytes, "writes": [b"\x1b", b"OP"],
     "pause": 0.04},
    {"name": "Escape, then [15~ 40 ms later", "run": case_keyboard_bytes, "writes": [b"\x1b", b"[15~"],
     "pause": 0.04},
    {"name": "the 8-bit CSI in UTF-8, then 2~", "run": case_keyboard_bytes, "writes": [b"\xc2\x9b2~"]},
    {"name": "an OSC reply with a 2 in it, ended by BEL", "run": case_keyboard_bytes,
     "writes": [b"\x1b]2;2\x07"]},
    {"name": "a DCS reply cut in two by a pause", "run": case_keyboard_bytes,
     "writes": [b"\x1bP1$r2", b"m\x1b\\"], "pause": 0.04},
    {"name": "an OSC reply with a pause of 300 ms inside, then a 2", "run": case_keyboard_bytes,
     "writes": [b"\x1b]0;ti", b"tle 2\x07"], "pause": 0.3},
    {"name": "an OSC reply of 5000 bytes of 2", "run": case_keyboard_bytes,
     "writes": [b"\x1b]0;" + b"2" * 5000 + b"\x07"]},
    {"name": "the raw 8-bit CSI in UTF-8, then 2~", "run": case_keyboard_bytes, "writes": [b"\x9b2~"]},
    {"name": "the raw 8-bit OSC in UTF-8 with a 2, ended by the raw ST", "run": case_keyboard_bytes,
     "writes": [b"\x9d0;2\x9c"]},
]

run_cases(CASES, lambda case, folder: case["run"](case, folder), workers=6)
