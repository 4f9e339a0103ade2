#!/usr/bin/env python3
"""What a spooler, or a signal, can do to a print command, beside the suite's own scheduler (run
by with_cupsd.sh): a print command's job is finished with it, so a program killed right after S
loses nothing; SIGPIPE still ends the program after a print; a spooler that answers a byte at a
time, or whose name's lookup is never answered, holds S no longer than its 10 seconds and Ctrl-C
not at all; and a run whose printed lines never reached the printer, the scheduler killed, ends
key 2 with status 4 and says so on standard error.

    with_cupsd.sh test_spooler_faults.py PROGRAM REPLAY

The name server that never answers listens on a loopback address of this machine, and the
program is pointed at it in a mount namespace of its own: nothing leaves the machine.
"""

import os
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()

TIMEOUT_NOTICE = "STAMPA NON RIUSCITA: LA STAMPANTE NON RISPONDE"
NOTICE_ROW = 24
NOT_REACHED = "righe non sono arrivate alla stampante"
REQUEST_DEADLINE = 10  # seconds


def trickle(server):
    """Reads a request's head, then answers one byte every 80 ms, for ever: a header line that
    never ends."""
    def serve(connection):
        connection.settimeout(0.1)
        got = b""
        while b"\r\n\r\n" not in got and not server[0].closing.is_set():
            try:
                data = connection.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                return
            if not data:
                return
            got += data
        answer = b"HTTP/1.1 200 OK\r\nX-Slow: " + b"a" * 100000
        for byte in answer:
            if server[0].closing.is_set():
                break
            try:
                connection.send(bytes([byte]))
            except OSError:
                return
            time.sleep(0.08)
        connection.close()
    return serve


def silent(asked):
    """A name server that reads every question and answers none; `asked` is set at the first."""
    def serve(sock):
        while True:
            try:
                sock.recvfrom(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            asked.set()
    return serve


class DocumentEndHeld:
    """A go-between on a loopback port for the scheduler's socket that passes every byte both ways,
    until the client sends the end of a chunked document: that end is held back (`held` is set),
    and once the scheduler goes away each side of a connection is closed when the other is."""

    END = b"\r\n0\r\n\r\n"

    def __init__(self, target):
        self.target = target
        self.held = threading.Event()
        self.server = Server(self.serve)
        self.port = self.server.port

    def serve(self, client):
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            upstream.connect(self.target)
        except OSError:
            client.close()
            return
        threading.Thread(target=self.pump, args=(upstream, client, False), daemon=True).start()
        self.pump(client, upstream, True)

    def pump(self, source, sink, from_client):
        seen = b""
        while True:
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            if not data:
                break
            seen = (seen + data)[-16:]
            if from_client and self.END in seen:
                self.held.set()
                # Everything before the end goes on; the end never does.
                data = data[:max(0, len(data) - len(self.END))]
            try:
                sink.sendall(data)
            except OSError:
                break
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()

    def close(self):
        self.server.close()


def scheduler_pid():
    with open(os.path.join(os.environ["CUPSD_DIR"], "cupsd.pid")) as f:
        return int(f.read().strip())


def printing_run(folder, name, queue, env=None, argv=None):
    out = add_queue(queue)
    environment = {"LPDEST": queue, "CUPS_SERVER": os.environ["CUPS_SERVER"]}
    environment.update(env or {})
    return out, on_first_poem(argv or program, folder, name, env=environment)


def case_killed_after_print(case, folder):
    """S, then a killing signal once the command is done: every line of the poem is printed."""
    argv = ["bash", "-c", 'ulimit -c 0; exec "$0"', program]
    out, run = printing_run(folder, "killed", "q" + case["queue"], argv=argv)
    with run as (term, poem):
        lines = poem_problems(poem)[1]
        print_and_wait(term)
        term.kill(case["signal"])
        term.wait_exit(10)
    cups("cupsd_wait_idle")
    got = printed_lines(printed(out))
    want = expected_print(poem, lines)
    print(f"     {case['name']}: {len(got)} lines printed of {len(want)} sent", flush=True)
    return [] if got == want else [f"printed {got}, expected {want}"]


def case_broken_pipe_after_print(case, folder):
    """After a print command, SIGPIPE from outside still ends the program, its terminal restored."""
    out, run = printing_run(folder, "pipe", "qpipe")
    with run as (term, poem):
        lines = poem_problems(poem)[1]
        print_and_wait(term)
        term.kill(signal.SIGPIPE)
        try:
            status = term.wait_exit(5)
        except AssertionError:
            return ["SIGPIPE after a print did not end the program"]
        problems = [] if status == 128 + signal.SIGPIPE else [f"exit status {status}, not {128 + signal.SIGPIPE}"]
        problems += term.clean_terminal_problems()
    return problems


def held_print(term, limit):
    """Types S against a spooler that holds it; returns (problems, seconds to the notice)."""
    bells = term.bells()
    term.keys("S")
    term.wait_bells(bells + 1)
    start = time.time()
    try:
        term.wait_for(lambda s: TIMEOUT_NOTICE in s.row(NOTICE_ROW), limit, "the notice")
    except AssertionError as error:
        return [str(error)], None
    return [], time.time() - start


def case_slow_spooler(case, folder):
    """A spooler that answers a byte every 80 ms: S gives up within its deadline with the notice,
    and the menu goes on to key 2."""
    holder = [None]
    holder[0] = Server(trickle(holder))
    try:
        with on_first_poem(program, folder, "trickle",
                           env={"CUPS_SERVER": f"127.0.0.1:{holder[0].port}", "LPDEST": "any"}) as (term, _):
            problems, seconds = held_print(term, REQUEST_DEADLINE + 10)
            if seconds is not None:
                print(f"     {case['name']}: the notice {seconds:.1f} s after S", flush=True)
                if seconds > REQUEST_DEADLINE + 3:
                    problems.append(f"S held the menu {seconds:.1f} s")
            problems += end_with_key_2(term)
    finally:
        holder[0].close()
    return problems


def in_own_mounts(resolv):
    """The program, in a mount namespace of its own whose name service asks only the name server of
    `resolv`; None when this machine gives no mount namespace."""
    if subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode != 0:
        return None
    nsswitch = resolv + ".nsswitch"
    with open(nsswitch, "w") as f:
        f.write("hosts: files dns\n")
    script = ('mount --bind "$1" /etc/resolv.conf && mount --bind "$2" /etc/nsswitch.conf && '
              'shift 2 && exec "$@"')
    return ["unshare", "--mount", "--propagation", "private", "bash", "-c", script, "own-mounts", resolv,
            nsswitch, program]


def name_server_address(index):
    """A loopback address for the name server of the case with this index, of this run alone:
    made of the test's process id, so that the suites of two clones running side by side never
    share one (the name server's port is always 53)."""
    pid = os.getpid()
    return f"127.{53 + 2 * ((pid >> 16) & 63) + index}.{(pid >> 8) & 255}.{pid & 255}"


def case_unanswered_lookup(case, folder):
    """The spooler's name is looked up on a name server that never answers: S gives up within its
    deadline; or Ctrl-C during the lookup ends the program at once."""
    # A name server of the case's own: two on one address and port would share its questions.
    address = name_server_address(case["name_server"])
    try:
        asked = threading.Event()
        name_server = Server(silent(asked), address=address, port=53, kind=socket.SOCK_DGRAM)
    except OSError as error:
        print(f"SKIP {case['name']}: no name server can listen on {address} port 53 here ({error})")
        return []
    resolv = os.path.join(folder, "resolv.conf")
    with open(resolv, "w") as f:
        f.write(f"nameserver {address}\noptions timeout:30 attempts:3\n")
    argv = in_own_mounts(resolv)
    if argv is None:
        name_server.close()
        print(f"SKIP {case['name']}: this machine gives no mount namespace of its own")
        return []
    env = {"CUPS_SERVER": "spooler.versimacchinatore.test", "LPDEST": "any"}
    try:
        with on_first_poem(argv, folder, "lookup", env=env) as (term, _):
            if case["end"] == "notice":
                problems, seconds = held_print(term, REQUEST_DEADLINE + 10)
                if seconds is not None:
                    print(f"     {case['name']}: the notice {seconds:.1f} s after S", flush=True)
                    if seconds > REQUEST_DEADLINE + 3:
                        problems.append(f"S held the menu {seconds:.1f} s")
                return problems + end_with_key_2(term)
            bells = term.bells()
            term.keys("S")
            term.wait_bells(bells + 1)
            # In the lookup, which lasts the request's 10 s: the name server has its question.
            if not asked.wait(10):
                return ["the program never asked the name server"]
            if term.status() is not None:
                return [f"the program ended before Ctrl-C, status {term.status()}"]
            term.key("C-c")
            sent = time.time()
            status = term.wait_exit(10)
            seconds = time.time() - sent
            print(f"     {case['name']}: ended {seconds:.2f} s after Ctrl-C", flush=True)
            problems = [] if status == 128 + signal.SIGINT else [f"exit status {status}"]
            if seconds > 0.5:
                problems.append(f"the program took {seconds:.2f} s to end after Ctrl-C")
            return problems + term.clean_terminal_problems()
    finally:
        name_server.close()


def case_lines_never_printed(case, folder):
    """The scheduler is killed while a print command's job waits for the end of its document: the
    command gives its notice, no job can take its lines by the end, and key 2 ends the program with
    status 4 and the lines counted on standard error."""
    queue = "qlost"
    add_queue(queue)
    proxy = DocumentEndHeld(os.environ["CUPS_SERVER"])
    env = {"LPDEST": queue, "CUPS_SERVER": f"127.0.0.1:{proxy.port}"}
    problems = []
    try:
        with on_first_poem(program, folder, "lost", env=env) as (term, poem):
            lines = poem_problems(poem)[1]
            bells = term.bells()
            term.keys("S")
            term.wait_bells(bells + 1)
            if not proxy.held.wait(10):
                return ["the print command never ended its document"]
            os.kill(scheduler_pid(), signal.SIGKILL)
            try:
                term.wait_for(lambda s: "STAMPA NON RIUSCITA" in s.row(NOTICE_ROW), REQUEST_DEADLINE + 5, "the notice")
            except AssertionError as error:
                problems.append(str(error))
            term.keys("2")
            status = term.wait_exit(REQUEST_DEADLINE + 5)
            if status != 4:
                problems.append(f"exit status {status} after key 2, not 4")
            # The line on standard error, wrapped at the window's width.
            want = f"{lines + 1} {NOT_REACHED}"
            if want not in "".join(term.screen().text):
                problems.append(f"standard error does not say {want!r}:\n{term.screen().dump()}")
            problems += term.clean_terminal_problems()
    finally:
        proxy.close()
        # The next test script starts a scheduler of its own; this one stays dead.
    return problems


CASES = [
    {"name": "S, then SIGKILL: the poem is printed", "run": case_killed_after_print, "signal": signal.SIGKILL,
     "queue": "kill"},
    {"name": "S, then SIGUSR1: the poem is printed", "run": case_killed_after_print, "signal": signal.SIGUSR1,
     "queue": "usr1"},
    {"name": "S, then SIGSEGV: the poem is printed", "run": case_killed_after_print, "signal": signal.SIGSEGV,
     "queue": "segv"},
    {"name": "SIGPIPE after a print ends the program", "run": case_broken_pipe_after_print},
    {"name": "a spooler that answers a byte every 80 ms", "run": case_slow_spooler},
    {"name": "a spooler name whose lookup is never answered", "run": case_unanswered_lookup, "end": "notice",
     "name_server": 0},
    {"name": "Ctrl-C during a lookup that is never answered", "run": case_unanswered_lookup, "end": "ctrl-c",
     "name_server": 1},
]

# The run that kills the scheduler comes last, alone.
status = 0
try:
    run_cases(CASES, lambda case, folder: case["run"](case, folder), workers=7)
except SystemExit as done:
    status = done.code or 0
try:
    run_cases([{"name": "the scheduler killed before a print command's job is finished: status 4",
                "run": case_lines_never_printed}], lambda case, folder: case["run"](case, folder), workers=1)
except SystemExit as done:
    status = status or done.code or 0
sys.exit(status)
