#!/usr/bin/env python3
"""The real program against what a terminal and other programs can do to it, as figures:

  * random signals: runs that each get one signal at a random moment (the start, the title, the
    countdown, the first poem, the menu, and with a print scheduler a print command), every
    ending or deadly signal in turn; for each, the exit status must be the signal's and the
    terminal's mode as it was found, with the cursor shown, the normal screen back and the whole
    window scrolling when the program had changed them; the figure is how many were restored,
    and the longest time from the signal to the end;
  * one signal while the terminal takes no output (stopped as by its own Ctrl-S): the runs that
    end with the terminal's mode put back, and the longest time from the signal to the end;
  * with a print scheduler: a killing signal right after a print command, the lines printed of
    the lines the command sent;
  * the memory the program takes on a window of 32767 x 32767, and with a terminal description
    that claims that size, beside 80 x 25;
  * a 1 MB random paste into the menu (every byte but the terminal's own signal keys and the
    menu's command letters and digits), after which key 2 must still end the program.

    bench/terminal_robustness.py PROGRAM [RUNS]     (in a folder whose DATI/ holds a vocabulary)

The print scheduler is the test suite's own (tests/e2e/with_cupsd.sh, which needs root): run
under it, the script prints the figures of printing too.

Prints "figure|LABEL|VALUE|UNIT|TARGET|VERDICT" lines as the other benchmarks do.
"""

import concurrent.futures
import fcntl
import os
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e")
PRINTING = "CUPSD_DIR" in os.environ
sys.path.insert(0, E2E)
import vm_e2e  # noqa: E402

ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="tmux-256color")
SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE, signal.SIGUSR1,
           signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGXFSZ,
           signal.SIGSYS, signal.SIGTRAP, signal.SIGABRT, signal.SIGSEGV]
ALTERNATE_ON, ALTERNATE_OFF = b"\x1b[?1049h", b"\x1b[?1049l"
CURSOR_OFF, CURSOR_ON = b"\x1b[?25l", b"\x1b[?25h"
# The scroll region of the terminal library's own 25 rows, and the whole window's (24 rows: the
# pseudo-terminal's size here).
REGION_25, WHOLE_REGION = b"\x1b[1;25r", b"\x1b[1;24r"
REPLY_PAUSE = 1.0  # seconds: the longest pause inside a reply string


def figure(label, value, unit, limit=None, met=None):
    verdict = "-" if met is None else ("met" if met else "MISSED")
    print(f"figure|{label}|{value}|{unit}|{limit or '-'}|{verdict}", flush=True)


class Run:
    """The program on a pseudo-terminal that is not its controlling terminal, its output
    drained by a thread and kept."""

    def __init__(self, program, env=None, size=(24, 80)):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[0], size[1], 0, 0))
        self.found = termios.tcgetattr(self.slave)
        # No core files from the deadly signals.
        self.proc = subprocess.Popen(["bash", "-c", 'ulimit -c 0; exec "$0"', program], stdin=self.slave,
                                     stdout=self.slave, stderr=subprocess.DEVNULL, env=dict(ENV, **(env or {})),
                                     start_new_session=True)
        self.output = bytearray()
        self.lock = threading.Lock()
        self.done = False
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()

    def _drain(self):
        while not self.done:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                with self.lock:
                    self.output += data

    def seen(self, needle):
        with self.lock:
            return needle in self.output

    def wait_for(self, needle, seconds):
        deadline = time.time() + seconds
        while not self.seen(needle) and time.time() < deadline:
            time.sleep(0.01)
        return self.seen(needle)

    def to_menu(self):
        """Waits for the title, ends the countdown with a key and waits for the menu; what went
        wrong, or None."""
        if not self.wait_for(b"scada il tempo", 10):
            return "no title"
        os.write(self.master, b" ")
        if not self.wait_for(b"Nuova Poesia", 10):
            return "no menu"
        return None

    def wait_exit(self, seconds):
        """The exit status and the seconds the end took, or (None, None)."""
        start = time.monotonic()
        deadline = start + seconds
        while time.monotonic() < deadline:
            pid, status, _ = os.wait4(self.proc.pid, os.WNOHANG)
            if pid == self.proc.pid:
                self.proc.returncode = os.waitstatus_to_exitcode(status)
                return self.proc.returncode, time.monotonic() - start
            time.sleep(0.0005)
        return None, None

    def restored(self):
        """What is left wrong with the terminal once the program has ended, or None."""
        self.done = True
        self.reader.join()
        while select.select([self.master], [], [], 0.05)[0]:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                break
            if not data:
                break
            self.output += data
        if termios.tcgetattr(self.slave) != self.found:
            return "mode"
        with self.lock:
            out = bytes(self.output)
        if out.rfind(ALTERNATE_ON) > out.rfind(ALTERNATE_OFF):
            return "alternate screen"
        if out.rfind(CURSOR_OFF) > out.rfind(CURSOR_ON):
            return "cursor hidden"
        if out.rfind(REGION_25) > out.rfind(WHOLE_REGION):
            return "scroll region of 25 rows left"
        return None

    def close(self):
        if self.proc.returncode is None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.done = True
        self.reader.join()
        os.close(self.master)
        os.close(self.slave)


def cups(shell):
    """Runs shell commands with the test scheduler's helpers at hand."""
    helpers = os.path.join(E2E, "..", "cups", "cupsd_env.sh")
    subprocess.run(["bash", "-c", f"source {helpers}; PATH=$PATH:/usr/sbin:/sbin; CUPSD_SOCKET=$CUPS_SERVER; {shell}"],
                   check=True, capture_output=True, timeout=120)


def printing_env(queue):
    cups(f"cupsd_add_capture_queue {queue}")
    return {"LPDEST": queue, "CUPS_SERVER": os.environ["CUPS_SERVER"]}, os.path.join(os.environ["CUPSD_DIR"],
                                                                                   queue + ".out")


MOMENTS = ["start", "title", "countdown key", "poem", "menu"] + (["printing"] if PRINTING else [])


def random_signal_run(program, number):
    rng = random.Random(number)
    sig = SIGNALS[number % len(SIGNALS)]
    moment = MOMENTS[number // len(SIGNALS) % len(MOMENTS)]
    env = printing_env(f"rand{number}")[0] if moment == "printing" else None
    run = Run(program, env)
    try:
        # The moment is the subject: a random time after the start, the title or the key.
        if moment == "start":
            time.sleep(rng.uniform(0, 0.05))
        else:
            run.wait_for(b"scada il tempo", 10)
            if moment != "title":
                os.write(run.master, b" ")
            if moment in ("poem", "menu", "printing"):
                run.wait_for(b"Nuova Poesia", 10)
            if moment == "printing":
                os.write(run.master, b"S")
            time.sleep(rng.uniform(0, 1.5 if moment == "menu" else 0.2))
        sent = time.monotonic()
        run.proc.send_signal(sig)
        status, _ = run.wait_exit(10)
        latency = time.monotonic() - sent
        if status is None:
            return sig, moment, None, "did not end"
        # 128 + the signal after the program's own end; dead of the signal otherwise.
        if status not in (128 + sig, -sig):
            return sig, moment, latency, f"status {status}"
        return sig, moment, latency, run.restored()
    finally:
        run.close()


def random_paste(program, size):
    run = Run(program)
    try:
        if (problem := run.to_menu()) is not None:
            return None, problem
        forbidden = set(b"12LSAPXClsapxc") | {3, 26, 28}  # the commands, Ctrl-C, Ctrl-Z, Ctrl-\
        rng = random.Random(2026)
        paste = bytes(b for b in rng.randbytes(size * 2) if b not in forbidden)[:size]
        os.set_blocking(run.master, False)
        sent = 0
        start = time.monotonic()
        while sent < len(paste):
            if run.proc.poll() is not None:
                return None, f"ended during the paste, status {run.proc.returncode}"
            _, ready, _ = select.select([], [run.master], [], 1)
            if ready:
                try:
                    sent += os.write(run.master, paste[sent:sent + 4096])
                except BlockingIOError:
                    pass
        taken = time.monotonic() - start
        os.set_blocking(run.master, True)
        # A string that a terminal sends as a reply, which the paste may have begun, is read to its
        # end however slowly it comes: it ends at its terminator or at the first pause of a second
        # (the reply pause). Key 2 comes after such a pause, as a hand's would.
        time.sleep(REPLY_PAUSE + 0.5)
        os.write(run.master, b"2")
        status, _ = run.wait_exit(30)
        if status != 0:
            return taken, f"key 2 after the paste: status {status}"
        return taken, run.restored()
    finally:
        run.close()


def signal_output_stopped(program, sig):
    """The time from a signal to the end while the terminal takes no output (stopped, as by its
    own Ctrl-S), and what is left wrong."""
    run = Run(program)
    try:
        if (problem := run.to_menu()) is not None:
            return None, problem
        termios.tcflow(run.slave, termios.TCOOFF)
        # The menu's next item is written, and held back.
        if not vm_e2e.wait_held_in_write(run.proc.pid):
            return None, "never wrote to the stopped terminal"
        sent = time.monotonic()
        run.proc.send_signal(sig)
        status, _ = run.wait_exit(10)
        latency = time.monotonic() - sent
        termios.tcflow(run.slave, termios.TCOON)
        if status != 128 + sig:
            return None, f"status {status}"
        # Only the mode can be put back: the bytes that leave the program's screen cannot reach a
        # terminal that takes nothing.
        return latency, None if termios.tcgetattr(run.slave) == run.found else "mode"
    finally:
        run.close()


def killed_after_print(program, sig):
    """A print command in tmux, then the signal once its lines are sent: (lines printed, lines
    sent), or a problem."""
    folder = tempfile.mkdtemp(prefix="vm-bench-")
    try:
        env, out = printing_env(f"kill{int(sig)}")
        argv = ["bash", "-c", 'ulimit -c 0; exec "$0"', program]
        with vm_e2e.on_first_poem(argv, folder, "kill", env=env) as (term, poem):
            lines = vm_e2e.poem_problems(poem)[1]
            bells = term.bells()
            term.keys("S")
            term.wait_bells(bells + 1)
            vm_e2e.wait_print(term)
            term.kill(sig)
            term.wait_exit(10)
        cups("cupsd_wait_idle")
        got = vm_e2e.printed_lines(vm_e2e.printed(out))
        want = vm_e2e.expected_print(poem, lines)
        return sum(1 for g, w in zip(got, want) if g == w), len(want)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def memory_kb(program, size=(24, 80), description=None):
    """The largest resident size of a run to the first poem and key 2, in kB, on a window of `size`
    (rows, columns) and, with description (rows, columns), a terminal description that claims it."""
    folder = tempfile.mkdtemp(prefix="vm-bench-")
    try:
        env = {}
        if description is not None:
            source = os.path.join(folder, "huge.ti")
            with open(source, "w") as f:
                f.write(f"vm-huge|claims {description[1]} x {description[0]},\n"
                        f"\tlines#{description[0]}, cols#{description[1]}, use=tmux-256color,\n")
            subprocess.run(["tic", "-x", "-o", os.path.join(folder, "ti"), source], check=True, capture_output=True)
            env = {"TERM": "vm-huge", "TERMINFO": os.path.join(folder, "ti")}
        run = Run(program, env, size)
        try:
            if run.to_menu() is not None:
                return None
            os.write(run.master, b"2")
            deadline = time.time() + 30
            while time.time() < deadline:
                pid, _, usage = os.wait4(run.proc.pid, os.WNOHANG)
                if pid == run.proc.pid:
                    run.proc.returncode = 0
                    return usage.ru_maxrss
                time.sleep(0.01)
            return None
        finally:
            run.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(lambda n: random_signal_run(program, n), range(runs)))
    problems = [r for r in results if r[3] is not None]
    for sig, moment, latency, problem in problems:
        print(f"  {signal.Signals(sig).name} at the {moment}: {problem}")
    latencies = [r[2] for r in results if r[2] is not None]
    figure(f"random-signal runs restored (of {runs})", runs - len(problems), "runs", f"= {runs}",
           not problems)
    figure("random-signal runs: longest time from the signal to the end", f"{max(latencies) * 1000:.1f}", "ms",
           "<= 100", max(latencies) <= 0.1)
    figure("random-signal runs: median time from the signal to the end",
           f"{statistics.median(latencies) * 1000:.1f}", "ms")

    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        stopped = list(pool.map(lambda n: signal_output_stopped(program, SIGNALS[n % 3]), range(12)))
    for latency, problem in stopped:
        if problem is not None:
            print(f"  a signal while the terminal takes no output: {problem}")
    ended = [latency for latency, _ in stopped if latency is not None]
    figure("one signal while the terminal takes no output: runs ended (of 12)", len(ended), "runs", "= 12",
           len(ended) == 12)
    if ended:
        figure("one signal while the terminal takes no output: longest time to the end",
               f"{max(ended) * 1000:.1f}", "ms", "<= 100", max(ended) <= 0.1)

    if PRINTING:
        # The jobs that a signal left without their document would keep the scheduler busy.
        cups("cancel -a")
        kills = [signal.SIGKILL, signal.SIGUSR1, signal.SIGALRM, signal.SIGXFSZ, signal.SIGRTMIN, signal.SIGSEGV,
                 signal.SIGTERM]
        with concurrent.futures.ThreadPoolExecutor(max_workers=7) as pool:
            printed = list(pool.map(lambda s: killed_after_print(program, s), kills))
        got, sent = sum(p[0] for p in printed), sum(p[1] for p in printed)
        for sig, (g, s) in zip(kills, printed):
            print(f"  {signal.Signals(sig).name} after S: {g} of {s} lines printed")
        figure(f"a killing signal after S ({len(kills)} signals): lines printed of lines sent", f"{got} of {sent}",
               "lines", f"= {sent}", got == sent)

    base = memory_kb(program)
    window = memory_kb(program, size=(32767, 32767))
    described = memory_kb(program, description=(32767, 32767))
    for label, kb in (("80 x 25", base), ("a window of 32767 x 32767", window),
                      ("a description of 32767 x 32767", described)):
        if kb is None:
            figure(f"memory on {label}", "did not end", "-", "ends", False)
        else:
            met = None if label == "80 x 25" else kb <= 2 * base
            figure(f"memory on {label} (largest resident size)", f"{kb / 1024:.1f}", "MB",
                   None if met is None else f"<= {2 * base / 1024:.1f}", met)

    taken, problem = random_paste(program, 1 << 20)
    if problem is not None:
        print(f"  1 MB paste: {problem}")
    figure("1 MB random paste, then key 2 ends the program", "yes" if problem is None else "no", "-", "yes",
           problem is None)
    if taken is not None:
        figure("1 MB random paste: time the program took to read it", f"{taken:.2f}", "s")


if __name__ == "__main__":
    main()
