#!/usr/bin/env python3
"""Ctrl-C, SIGTERM and SIGHUP end the program at once wherever it is, also while a large
vocabulary loads or the spooler stalls, with status 128 + signal and the terminal as it was found;
a signal in the middle of a print command leaves printed what it sent, and one after it the whole
poem. A crash signal leaves the terminal as it was found, and the program dies of it.

    test_signals.py PROGRAM REPLAY SLOW_READ  (countdown, composing, menu, fatal wait, loading,
                                               crashes)
    with_cupsd.sh test_signals.py PROGRAM REPLAY printing SIGNAL_AT

In the printing cases the signal also comes at each step of the print command's talk with the
scheduler, from the program itself (the preloaded SIGNAL_AT, tests/faults/signal_at.cpp), and
while the scheduler is slow to make the job: a job made is always finished or cancelled, and no
line is printed twice.
"""

import os
import re
import signal
import socket
import subprocess
import sys
import termios
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()
printing = len(sys.argv) > 3 and sys.argv[3] == "printing"
# The module that slows the reading of a file (tests/faults/slow_read.cpp).
slow_read = None if printing or len(sys.argv) < 4 else os.path.abspath(sys.argv[3])
# The module that sends the signal at a step of the print command (tests/faults/signal_at.cpp).
signal_at = os.path.abspath(sys.argv[4]) if printing and len(sys.argv) > 4 else None

SIGNALS = [("Ctrl-C", signal.SIGINT), ("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)]
# Standard error at the end, while the spooler keeps the job from being finished, and after.
WAITING_FOR_SPOOLER = "in attesa del servizio di stampa"
NOT_FINISHED = "stampa non completata"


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
    files = None
    if state == "composing":
        files = slow_files(8)
    elif state == "fatal wait":
        files = good_files()
        files["Parole"] = None
    if state in ("printing", "after print"):
        queue = "q" + case["queue"]
        out = add_queue(queue)
        env = {"LPDEST": queue, "CUPS_SERVER": os.environ["CUPS_SERVER"]}
    problems = []
    lines = 0
    screen = None
    with past_title(program, folder, "sig", files, env=env) as term:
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
            # Where the kernel does not show the wait, the signal may come in the report's pause,
            # which it ends all the same.
            wait_key_wait(term.pid, forever=True)
        else:
            term.keys(" ")
            screen = wait_poem(term, 20)
            lines = poem_problems(screen)[1]
            if state == "after print":
                print_and_wait(term)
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
                                                                     "after print": (1,), "printing": (1,)}.get(state, ()))
        if out is not None:
            cups(f"cupsd_wait_idle {queue}")
            got = printed_lines(printed(out))
            want = expected_print(screen, lines)
            # A signal in the middle of the print command ends it at once: what was sent up to
            # then is printed, nothing else. After the command, all of it.
            if not printed_beginning(got, want) or (state == "after print" and got != want):
                problems.append(f"printed {got}, expected {want if state == 'after print' else 'a beginning of it'}")
    return problems


def printed_beginning(got, want):
    """Whether the printed lines are the print command's first ones: each whole, but the last,
    which may be a line's indent alone (the signal came between the indent and the text, and the
    job's end ended the line)."""
    if not got:
        return True
    return got[:-1] == want[:len(got) - 1] and len(got) <= len(want) and got[-1] in (want[len(got) - 1], "")


# The steps at which the program sends itself SIGTERM (tests/faults/signal_at.cpp), and the lines
# printed then: the steps before the document print nothing; a chunk of the document that the
# signal comes before still goes whole, and the job is finished with it; an indent then has its
# line ended. The chunks are the first line's (a line of one space, then the first poem line's
# indent and its text), which every poem has: a poem may be a single line.
SIGNAL_STEPS = [
    ("before the request that makes the job", "create", lambda want: []),
    ("while the answer that names the job is awaited", "created", lambda want: []),
    ("before the request that starts the document", "document", lambda want: []),
    ("before the document's first line", "chunk:1", lambda want: want[:1]),
    ("between a line's indent and its text", "chunk:2", lambda want: want[:1] + [""]),
    ("before a line's text", "chunk:3", lambda want: want[:2]),
    ("before the document's end", "end", lambda want: want),
    ("while the answer to the whole document is awaited", "answer", lambda want: want),
]


def case_signal_at_step(case, folder):
    """SIGTERM at one step of the print command, exactly: the program ends with 143 at once, what
    was sent up to then is printed once, and the scheduler keeps no job of it waiting."""
    queue = "q" + case["queue"]
    out = add_queue(queue)
    env = {"LPDEST": queue, "CUPS_SERVER": os.environ["CUPS_SERVER"], "LD_PRELOAD": signal_at,
           "VM_SIGNAL_AT": case["step"], "ASAN_OPTIONS": "verify_asan_link_order=0"}
    problems = []
    with on_first_poem(program, folder, "step", env=env) as (term, screen):
        lines = poem_problems(screen)[1]
        term.keys("S")
        status = term.wait_exit(5)
        if status != 128 + signal.SIGTERM:
            problems.append(f"exit status {status}, expected {128 + signal.SIGTERM}")
    try:
        cups(f"cupsd_wait_idle {queue}")
    except AssertionError as error:
        problems.append(f"a job was left waiting: {error}")
        cups(f"cancel -a {queue}")
    got = printed_lines(printed(out))
    want = case["printed"](expected_print(screen, lines))
    if got != want:
        problems.append(f"printed {got}, expected {want}")
    return problems


def case_deadly_signal(case, folder):
    """A crash signal, or another whose default action ends the program (not an ending signal):
    the terminal comes back as it was found, and the program dies of the signal (status 128 + its
    number). No core file is written here."""
    argv = ["bash", "-c", 'ulimit -c 0; exec "$0"', program]
    problems = []
    with past_title(argv, folder, "crash") as term:
        if case["state"] == "countdown":
            term.wait_for(lambda s: s.row(9)[28:].strip().endswith("sec."), 5, "the countdown")
        else:
            term.keys(" ")
            wait_poem(term, 20)
        term.kill(case["signal"])
        status = term.wait_exit(5)
        if status != 128 + case["signal"]:
            problems.append(f"exit status {status}, expected {128 + case['signal']}")
        problems += term.clean_terminal_problems()
    return problems


# Larger than any vocabulary, and still under the largest file the program reads: 15 MiB of NUL
# bytes, which the item rule drops, before the first phrase. The file is sparse and takes no room
# on the disk; read at a slow disk's pace (slow_read), it takes seconds.
LOADING_BYTES = 15 << 20


def case_signal_while_loading(case, folder):
    """A signal while a large vocabulary loads ends the program at once, not once the file has
    been read. The program runs on a pseudo-terminal of its own, so that its end is seen at once."""
    files = good_files()
    files["Frasi"] = None
    dati = write_dati(folder, files)
    with open(os.path.join(dati, "Frasi"), "wb") as f:
        f.seek(LOADING_BYTES)
        f.write(crlf(PHRASES + ["*"]))
    problems = []
    env = dict(PTY_ENV, LD_PRELOAD=slow_read, VM_SLOW_READ="/DATI/Frasi",
               ASAN_OPTIONS="verify_asan_link_order=0")
    with on_pty(program, folder, files=False, env=env) as run:
        if (problem := past_title_on_pty(run.master)) is not None:
            return [problem]
        # The countdown's key starts the loading once the confirmation has been held; the signal
        # comes well inside it, a megabyte into the file.
        if not wait_reading(run.proc.pid, "/DATI/Frasi", 1 << 20):
            return ["the program never read a megabyte of its phrases"]
        if run.proc.poll() is not None:
            return [f"the program ended before the signal, with status {run.proc.returncode}"]
        sent = time.monotonic()
        run.proc.send_signal(case["signal"])
        status = run.wait_exit(30)
        if status is None:
            return ["the program did not end within 30 s of the signal"]
        seconds = time.monotonic() - sent
        print(f"    {case['name']}: ended {seconds * 1000:.1f} ms after the signal")
        if status != 128 + case["signal"]:
            problems.append(f"exit status {status}, expected {128 + case['signal']}")
        # Reading the whole file takes seconds; a signal looked at while reading ends it in
        # milliseconds (this bound leaves room for a loaded machine).
        if seconds > 1.0:
            problems.append(f"the program took {seconds:.2f} s to end after the signal")
    return problems


class Relay:
    """A go-between on a local TCP port for the print scheduler's socket: each connection the
    program makes is joined to one of its own to the scheduler and handed to `relay(client,
    upstream)`, which starts the threads that carry the bytes; close ends them all."""

    def __init__(self, target):
        self.target = target
        self.closing = threading.Event()
        self.sockets = []
        self.server = Server(self.join)
        self.port = self.server.port

    def join(self, client):
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        upstream.connect(self.target)
        self.sockets += [client, upstream]
        self.relay(client, upstream)

    def close(self):
        self.closing.set()
        self.server.close()
        for s in self.sockets:
            try:
                s.close()
            except OSError:
                pass


class StallingProxy(Relay):
    """A go-between on a local TCP port for the print scheduler's socket, which passes every byte
    on until it is told to stall, or, with at_document_end, until the client sends the end of a
    chunked document (which it keeps): from then on it passes nothing, and keeps the connections
    open, like a spooler that accepts and never answers. swallowed: the bytes of the program's
    requests that came once it stalled."""

    DOCUMENT_END = b"\r\n0\r\n\r\n"

    def __init__(self, target, at_document_end=False):
        self.at_document_end = at_document_end
        self.stalled = threading.Event()
        self.swallowed = 0
        self.lock = threading.Lock()
        self.clients = []
        self.tails = {}  # the last bytes each client sent
        super().__init__(target)

    def relay(self, client, upstream):
        self.clients.append(client)
        for a, b in ((client, upstream), (upstream, client)):
            threading.Thread(target=self.pump, args=(a, b), daemon=True).start()

    def pump(self, source, sink):
        source.settimeout(0.1)
        while not self.closing.is_set():
            try:
                data = source.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                return
            if not data:
                return
            if self.at_document_end and source in self.clients:
                # The end may come apart from the chunk before it.
                window = self.tails.get(source, b"") + data
                self.tails[source] = window[-len(self.DOCUMENT_END):]
                if self.DOCUMENT_END in window:
                    self.stalled.set()
            if self.stalled.is_set():
                # What comes once stalled never gets through.
                if source in self.clients:
                    with self.lock:
                        self.swallowed += len(data)
                continue
            try:
                sink.sendall(data)
            except OSError:
                return


def case_stalled_spooler(case, folder):
    """The spooler stalls. During the print command, its first request included, one Ctrl-C ends
    the program at once. A job whose end goes unanswered, for the request's 10 s or up to a
    Ctrl-C, keeps its lines for the end of the run, where the wait for the spooler is said on
    standard error after a second, and Ctrl-C ends it at once, saying that the lines did not
    reach the printer."""
    queue = "q" + case["queue"]
    add_queue(queue)
    proxy = StallingProxy(os.environ["CUPS_SERVER"], at_document_end=case["stall"] != "print command")
    env = {"LPDEST": queue, "CUPS_SERVER": f"127.0.0.1:{proxy.port}"}
    problems = []
    try:
        with on_first_poem(program, folder, "stall", env=env) as (term, poem):
            if case["stall"] == "print command":
                proxy.stalled.set()
                term.keys("S")
                # The print command waits for the answer to its first request.
                deadline = time.time() + 10
                while proxy.swallowed == 0 and time.time() < deadline:
                    time.sleep(0.01)
                if proxy.swallowed == 0:
                    problems.append("the print command sent no request to the spooler")
            else:
                term.keys("S")
                if not proxy.stalled.wait(10):
                    return ["the print command never ended its document"]
            if case["stall"] == "end":
                # The job's end goes unanswered for the request's 10 s: the command's notice.
                try:
                    term.wait_text("LA STAMPANTE NON RISPONDE", 15)
                except AssertionError as error:
                    return [str(error)]
                term.keys("2")
                try:
                    term.wait_text(WAITING_FOR_SPOOLER, 5)
                except AssertionError as error:
                    problems.append(str(error))
            if case["stall"] == "job's end":
                # The first Ctrl-C cuts the command's wait, and the end takes the job's lines
                # again: it waits for the spooler, and says so.
                term.key("C-c")
                try:
                    term.wait_text(WAITING_FOR_SPOOLER, 5)
                except AssertionError as error:
                    problems.append(str(error))
                if term.status() is not None:
                    problems.append(f"the program ended (status {term.status()}) without trying the lines again")
            term.key("C-c")
            sent = time.time()
            status = term.wait_exit(10)
            seconds = time.time() - sent
            if status != 128 + signal.SIGINT:
                problems.append(f"exit status {status}, expected {128 + signal.SIGINT}")
            # A limit for the wait, which takes in tmux's and the status file's own delays: a
            # restarted wait of libcups (a second) stays well beyond it.
            if seconds > 0.5:
                problems.append(f"the program took {seconds:.2f} s to end after the last Ctrl-C")
            # While the kept lines are sent at the end the terminal is already given back, so it
            # echoes the Ctrl-C that comes then itself.
            problems += term.clean_terminal_problems(echoed="^C" if case["stall"] != "print command" else "")
            if case["stall"] != "print command" and not any(NOT_FINISHED in row for row in term.screen().text):
                problems.append("standard error does not say that the job was not finished:\n" + term.screen().dump())
    finally:
        proxy.close()
        # The job the stalled spooler never finished would keep the scheduler from being idle.
        cups(f"cancel -a {queue}")
    return problems


class CreationHeld(Relay):
    """A go-between on a local TCP port for the scheduler's socket that passes every byte both
    ways, but for the body of the program's request that makes a job: that is held back, from its
    first byte, until `release` is set (`held` is set once it holds it), like a scheduler slow to
    make the job. What is held goes on to the scheduler even when the program has gone meanwhile,
    and `made` is set once the scheduler has answered it."""

    # The end of a request's head, then the first bytes of an IPP request body (version 1.x or
    # 2.x) whose operation is Create-Job.
    CREATE_JOB = re.compile(rb"\r\n\r\n[\x01\x02]\x00\x00\x05")

    def __init__(self, target):
        self.held = threading.Event()
        self.release = threading.Event()
        self.made = threading.Event()
        super().__init__(target)

    def relay(self, client, upstream):
        holding = threading.Event()  # this connection's creation is the one held
        threading.Thread(target=self.requests, args=(client, upstream, holding), daemon=True).start()
        threading.Thread(target=self.answers, args=(upstream, client, holding), daemon=True).start()

    def requests(self, client, upstream, holding):
        client.settimeout(0.1)
        tail = b""
        kept = b""
        while not self.closing.is_set():
            ended = False
            try:
                data = client.recv(65536)
                ended = not data
            except socket.timeout:
                data = b""
            except OSError:
                data, ended = b"", True
            if data and not self.held.is_set():
                found = self.CREATE_JOB.search(tail + data)
                if found:
                    start = max(0, found.start() + 4 - len(tail))
                    upstream.sendall(data[:start])
                    data = data[start:]
                    holding.set()
                    self.held.set()
                tail = (tail + data)[-8:]
            if holding.is_set() and not self.release.is_set():
                kept += data
                if not ended:
                    continue
                # The program has gone: what is held goes on once released, then the end.
                self.release.wait()
            try:
                if kept or data:
                    upstream.sendall(kept + data)
                    kept = b""
                if ended:
                    upstream.shutdown(socket.SHUT_WR)
                    return
            except OSError:
                return

    def answers(self, upstream, client, holding):
        while not self.closing.is_set():
            try:
                data = upstream.recv(65536)
            except OSError:
                return
            if not data:
                client.close()
                return
            if holding.is_set() and self.release.is_set():
                self.made.set()
            try:
                client.sendall(data)
            except OSError:
                pass

    def close(self):
        self.release.set()
        super().close()


def case_signal_while_job_made(case, folder):
    """SIGTERM while the scheduler is slow to make the job the print command asked for: the
    program waits for the answer that names the job, within the request's deadline, so that it
    knows the job and cancels it, as none of the poem was sent; a job unknown to it would wait in
    the queue for ever. The scheduler makes the job a second after the signal, or at once when
    the program has ended."""
    queue = "q" + case["queue"]
    out = add_queue(queue)
    proxy = CreationHeld(os.environ["CUPS_SERVER"])
    env = {"LPDEST": queue, "CUPS_SERVER": f"127.0.0.1:{proxy.port}"}
    problems = []
    try:
        with on_first_poem(program, folder, "made", env=env) as (term, _):
            term.keys("S")
            if not proxy.held.wait(10):
                return ["the print command never asked for a job"]
            term.kill(signal.SIGTERM)
            late = threading.Timer(1.0, proxy.release.set)
            late.start()
            status = term.wait_exit(5)
            proxy.release.set()
            late.cancel()
            if status != 128 + signal.SIGTERM:
                problems.append(f"exit status {status}, expected {128 + signal.SIGTERM}")
        if not proxy.made.wait(10):
            return problems + ["the scheduler never answered the request that makes the job"]
        try:
            cups(f"cupsd_wait_idle {queue}")
        except AssertionError as error:
            problems.append(f"a job was left waiting: {error}")
        if printed(out):
            problems.append(f"printed {printed(out)!r}, expected nothing")
    finally:
        proxy.close()
        cups(f"cancel -a {queue}")
    return problems


def case_signal_output_stopped(case, folder):
    """The terminal takes no more output (it is stopped, as by the terminal's own Ctrl-S): the
    end cannot drain it, and the first signal still ends the program, its mode put back."""
    write_dati(folder)
    master, slave = os.openpty()
    os.set_blocking(master, False)
    found = termios.tcgetattr(slave)
    proc = subprocess.Popen([program], cwd=folder, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                            env=PTY_ENV, start_new_session=True)
    problems = []
    try:
        if (problem := menu_on_pty(master)) is not None:
            return [problem]
        termios.tcflow(slave, termios.TCOOFF)
        # The key comes before the menu's next item: the program's end after it, or that item,
        # writes to the terminal and is held there.
        if case.get("end") == "key 2":
            os.write(master, b"2")
        if not wait_held_in_write(proc.pid):
            problems.append("the program never wrote to the terminal that takes no output")
        proc.send_signal(case["signal"])
        try:
            status = proc.wait(5)
        except subprocess.TimeoutExpired:
            return ["one signal did not end the program whose terminal takes no output"]
        if status != 128 + case["signal"]:
            problems.append(f"exit status {status}, expected {128 + case['signal']}")
        if termios.tcgetattr(slave) != found:
            problems.append("the terminal's mode was not put back")
    finally:
        termios.tcflow(slave, termios.TCOON)
        os.close(slave)
        os.close(master)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return problems


CASES = []
if printing:
    STATES = ["printing", "after print"]
    for stall in ("print command", "job's end", "end"):
        CASES.append({"name": f"stalled spooler during the {stall}", "run": case_stalled_spooler,
                      "stall": stall, "queue": stall.replace(" ", "").replace("'", "")})
    for index, (name, step, printed_then) in enumerate(SIGNAL_STEPS):
        CASES.append({"name": f"SIGTERM {name}", "run": case_signal_at_step, "step": step,
                      "printed": printed_then, "queue": f"step{index}"})
    CASES.append({"name": "SIGTERM while the scheduler is slow to make the job", "queue": "slowmade",
                  "run": case_signal_while_job_made})
else:
    STATES = ["countdown", "composing", "menu", "fatal wait"]  # "composing": see case_signal
    for name, sig in SIGNALS:
        CASES.append({"name": f"{name} while a large vocabulary loads", "run": case_signal_while_loading,
                      "signal": sig})
    for name, sig in SIGNALS:
        CASES.append({"name": f"{name} while the terminal takes no output", "signal": sig,
                      "run": case_signal_output_stopped})
    CASES.append({"name": "Ctrl-C after key 2 while the terminal takes no output", "signal": signal.SIGINT,
                  "end": "key 2", "run": case_signal_output_stopped})
    for sig in (signal.SIGPIPE, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
                signal.SIGPROF, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGSYS, signal.SIGTRAP,
                signal.SIGRTMIN):
        CASES.append({"name": f"{sig.name if hasattr(sig, 'name') else sig} during the menu",
                      "state": "menu", "signal": sig, "run": case_deadly_signal})
    for state in ("countdown", "menu"):
        for name, sig in (("SIGABRT", signal.SIGABRT), ("SIGSEGV", signal.SIGSEGV)):
            CASES.append({"name": f"{name} during the {state}", "run": case_deadly_signal, "state": state,
                          "signal": sig})
for state in STATES:
    for name, sig in SIGNALS:
        label = "right after the countdown's key (loading, composing)" if state == "composing" else f"during the {state}"
        case = {"name": f"{name} {label}", "state": state, "signal": sig,
                "queue": f"{state.replace(' ', '')}{int(sig)}", "run": case_signal}
        CASES.append(case)

run_cases(CASES, lambda case, folder: case["run"](case, folder), workers=12)
