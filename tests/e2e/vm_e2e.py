"""Shared helpers of the end-to-end tests: the real program in a private tmux server at 80 x 25,
its screen read back as text and PC colours, the replay runner's report, and vocabularies.

Every tmux server here has its own socket (tmux -L), so tests running side by side, and anybody
else's tmux, never meet. Waits poll the screen with a deadline instead of sleeping blindly.
"""

import concurrent.futures
import contextlib
import itertools
import math
import os
import platform
import re
import select
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback

ROWS, COLUMNS = 25, 80
SKIP = 77  # the CTest SKIP_RETURN_CODE of these tests

# The terminal's ANSI colour number of each PC colour 0-7; PC colour n + 8 is the bright form.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]
PC_OF_ANSI = {ansi: pc for pc, ansi in enumerate(ANSI_OF_PC)}

TITLE_LINE = "                   * V E R S I M A C C H I N A T O R E *  v. 2.1"
CREDIT = "POESIE SU MISURA 2026"
PROMPT_1 = "         Premere un tasto per inserire il modo professionale prima che"
PROMPT_2 = "         scada il tempo!"
CONFIRMATION = " " * 25 + "PROFESSIONAL MODE INSERITO!"
HIT_ANY_KEY = "Hit any key to return to system"
TOO_SMALL = "Finestra troppo piccola: servono 80x25"
NOT_A_TERMINAL = "versimacchinatore: serve un terminale interattivo"
MENU_PREFIX = "1 - Nuova Poesia  2 - Termina   "
BANNER = "* VERSIMACCHINATORE * " + CREDIT + " *"
# The report line: the message, then " in module NAME(8) at address XXXX:XXXX".
SUFFIX = r" in module [A-Z ]{8} at address [0-9A-F]{4}:[0-9A-F]{4}"


def menu_items(pro=False, auto=False, colour=False):
    def toggle(key, name, on):
        return f"{key} - {name}{'OFF' if on else 'ON '}"
    texts = ["L - Legge   ", "S - Stampa  ", "A - Archivia", toggle("P", "Pro  ", pro),
             toggle("X", "Auto ", auto), toggle("C", "Col  ", colour)]
    return [MENU_PREFIX + texts[0]] + [MENU_PREFIX + t + " " * 6 for t in texts[1:]]


def gradient_colour(n):
    return abs(11 - n) + 2


# --- Vocabularies -------------------------------------------------------------------------------

def crlf(items):
    return b"".join((i if isinstance(i, bytes) else i.encode()) + b"\r\n" for i in items)


PHRASES = [f"{p} {n}" for n in range(3) for p in
           ["SOTTO IL CIELO DI", "ACCANTO A", "LONTANO DA", "VERSO", "DENTRO", "SOPRA", "CON",
            "PER", "TRA", "FRA"]]
# 1000 words over ten endings of three letters or more, each ending shared by 100 words, so rhyme
# sets are built at once with and without professional mode.
WORDS = [a + b + c
         for a in ["CA", "BE", "DI", "FO", "GU", "LA", "ME", "NI", "PO", "RU",
                   "SA", "TE", "VI", "ZO", "MA", "PE", "RI", "TO", "VU", "BO"]
         for b in "NRLST"
         for c in ["ARE", "ORE", "INO", "ELLA", "ATO", "ENTE", "OSO", "IERA", "UME", "ALE"]]


def good_files():
    return {"Frasi": crlf(PHRASES + ["*"]), "Parole": crlf(WORDS), "Parole2": crlf(["*"])}


def write_dati(folder, files=None):
    """Writes DATI/ in folder: files maps a name to its bytes (None leaves the file out)."""
    dati = os.path.join(folder, "DATI")
    os.makedirs(dati, exist_ok=True)
    for name, data in (good_files() if files is None else files).items():
        if data is not None:
            with open(os.path.join(dati, name), "wb") as out:
                out.write(data)
    return dati


# --- Screens ------------------------------------------------------------------------------------

class Screen:
    """25 rows of 80 characters and the PC colour of each cell (None for the default colour); the
    background of each cell as the terminal's colour number (None for its own background)."""

    def __init__(self, text, colours, reverse, backgrounds):
        self.text = text
        self.colours = colours
        self.reverse = reverse
        self.backgrounds = backgrounds

    def row(self, r):
        return self.text[r - 1]

    def colour_at(self, r, c):
        return self.colours[r - 1][c - 1]

    def dump(self):
        return "\n".join(f"{i + 1:2}|{t}|" for i, t in enumerate(self.text))


SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_capture(raw, rows=ROWS, columns=COLUMNS):
    """capture-pane -p -e output to a Screen; lines are padded to the width with blanks, in the
    background the line ends in."""
    text, colours, reverse, backgrounds = [], [], [], []
    lines = raw.split("\n")
    # tmux carries the attributes over from one line to the next and names only changes.
    fg, bg, bold, rev = None, None, False, False
    for r in range(rows):
        line = lines[r] if r < len(lines) else ""
        chars, cols, revs, bgs = [], [], [], []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] or [0]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg, bg, bold, rev = None, None, False, False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 7:
                        rev = True
                    elif p == 27:
                        rev = False
                    elif 30 <= p <= 37:
                        fg = PC_OF_ANSI[p - 30]
                    elif 90 <= p <= 97:
                        fg = PC_OF_ANSI[p - 90] + 8
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        n = params[i + 2]
                        if p == 38:
                            fg = (PC_OF_ANSI[n] if n < 8 else PC_OF_ANSI[n - 8] + 8) if n < 16 else 1000 + n
                        else:
                            bg = n
                        i += 2
                    i += 1
                pos = m.end()
                continue
            if line[pos] == "\x1b":  # some other sequence: skip its introducer
                pos += 1
                continue
            chars.append(line[pos])
            shown = fg
            if bold and fg is not None and fg < 8:
                shown = fg + 8  # bold standing for the bright colours on an 8-colour terminal
            cols.append(shown)
            revs.append(rev)
            bgs.append(bg)
            pos += 1
        chars += [" "] * (columns - len(chars))
        cols += [None] * (columns - len(cols))
        revs += [False] * (columns - len(revs))
        bgs += [bg] * (columns - len(bgs))
        text.append("".join(chars[:columns]))
        colours.append(cols[:columns])
        reverse.append(revs[:columns])
        backgrounds.append(bgs[:columns])
    return Screen(text, colours, reverse, backgrounds)


# --- The replay runner --------------------------------------------------------------------------

class Replay:
    def __init__(self, out):
        lines = out.split("\n")
        head = {}
        i = 0
        while lines[i] != "screen":
            key, _, value = lines[i].partition(" ")
            head[key] = value
            i += 1
        self.exit = int(head["exit"])
        self.polls = int(head["polls"])
        self.bells = int(head["bells"])
        self.cursor = tuple(int(v) for v in head["cursor"].split())
        self.text = lines[i + 1:i + 1 + ROWS]
        self.colours = lines[i + 2 + ROWS:i + 2 + 2 * ROWS]

    def row(self, r):
        return self.text[r - 1]

    def dump(self):
        return "\n".join(f"{i + 1:2}|{t}|" for i, t in enumerate(self.text))


def run_replay(binary, folder, args, timeout=60):
    done = subprocess.run([binary] + list(args), cwd=folder, capture_output=True, timeout=timeout)
    if done.returncode != 0:
        raise AssertionError(f"replay runner status {done.returncode}: {done.stderr!r}")
    return Replay(done.stdout.decode("utf-8"))


def compare_with_replay(screen, replay, rows=range(1, ROWS + 1)):
    """Differences between a terminal screen and a replay grid: text, and colour of every cell
    that shows a character. Returns a list of messages."""
    problems = []
    for r in rows:
        if screen.row(r) != replay.row(r):
            problems.append(f"row {r}: terminal |{screen.row(r)}| replay |{replay.row(r)}|")
            continue
        for c in range(1, COLUMNS + 1):
            want = replay.colours[r - 1][c - 1]
            if want == ".":
                continue
            got = screen.colour_at(r, c)
            if got != int(want, 16):
                problems.append(f"row {r} column {c}: colour {got}, replay {int(want, 16)}")
                break
    return problems


# --- The real program in tmux -------------------------------------------------------------------

RUN_SCRIPT = r"""#!/bin/bash
# Runs the program once the test says go, noting its pid, its status and the terminal settings
# before and after; then keeps the pane open so that its screen can be read.
cd "$1"
shift
trap ':' INT
while [ ! -e go ]; do sleep 0.02; done
stty -g >stty.before 2>&1
bash -c 'echo $$ >pid; exec "$@"' run "$@"
echo $? >status.tmp
stty -g >stty.after 2>&1
mv status.tmp status
printf 'AFTER'
exec sleep 600
"""


# The number of the ppoll system call, in which the program waits for a key, as the kernel shows it
# in /proc/PID/syscall.
PPOLL = {"x86_64": "271", "aarch64": "73"}


def key_wait_of(pid, forever=False):
    """Whether the program sleeps in its wait for a key (ppoll on the keyboard), where it goes back
    once it has done with the keys it read; with forever, in a wait with no time limit, as only the
    fatal report's wait for its key is. None when the kernel does not say (another machine, or no
    right to look)."""
    number = PPOLL.get(platform.machine())
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return None
    if number is None or not fields or fields[0] == "running":
        return None if number is None else False
    # The arguments: the poll list, how many it holds (the keyboard alone), the time limit.
    waiting = fields[0] == number and len(fields) > 3 and fields[2] == "0x1"
    return waiting and (not forever or fields[3] == "0x0")


# The number of the write system call, as the kernel shows it in /proc/PID/syscall.
WRITE = {"x86_64": "1", "aarch64": "64"}


def wait_held_in_write(pid, timeout=10):
    """Waits until the program sleeps in a write to its terminal (standard output), which a
    terminal that takes no output holds; whether it does. Where the kernel does not say, a turn of
    the menu is waited out instead, in which the program writes its next item."""
    number = WRITE.get(platform.machine())
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with open(f"/proc/{pid}/syscall") as f:
                fields = f.read().split()
        except OSError:
            fields = None
        if number is None or fields is None or not fields:
            time.sleep(1.2)
            return True
        if fields[0] == number and len(fields) > 1 and fields[1] == "0x1":
            return True
        time.sleep(0.01)
    return False


def wait_key_wait(pid, forever=False, timeout=5):
    """Waits until key_wait_of says yes, or the time is up; what it said last."""
    deadline = time.time() + timeout
    while True:
        waiting = key_wait_of(pid, forever)
        if waiting is not False or time.time() > deadline:
            return waiting
        time.sleep(0.01)


def key_wait_limit(pid):
    """The time limit in seconds of the program's wait for a key (as key_wait_of sees it), read
    from the program's memory, where the call keeps it: math.inf for a wait with none; False when
    the program is not in such a wait; None when the kernel does not say."""
    number = PPOLL.get(platform.machine())
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
        if number is None or not fields:
            return None
        if fields[0] != number or len(fields) < 4 or fields[2] != "0x1":
            return False
        if fields[3] == "0x0":
            return math.inf
        with open(f"/proc/{pid}/mem", "rb") as memory:
            memory.seek(int(fields[3], 16))
            seconds, nanoseconds = struct.unpack("qq", memory.read(16))
        # Still the same wait: the memory read was its limit, not what came after it.
        with open(f"/proc/{pid}/syscall") as f:
            if f.read().split() != fields:
                return False
    except (OSError, ValueError, struct.error):
        return None
    return seconds + nanoseconds / 1e9


def bytes_read(pid):
    """The bytes the program has read so far, its keys among them (the kernel's count of its
    reads); None once it has ended."""
    try:
        with open(f"/proc/{pid}/io") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("rchar:"))
    except (OSError, StopIteration, ValueError):
        return None


def wait_taken(pid, before, count, timeout=5):
    """Waits until the program has read count bytes more than before (a bytes_read) and is back
    in its wait for a key, or has ended, or the time is up."""
    if before is None:
        return
    deadline = time.time() + timeout
    while time.time() < deadline:
        now = bytes_read(pid)
        if now is None:
            return
        if now - before >= count and key_wait_of(pid) is not False:
            return
        time.sleep(0.01)


class Term:
    """One run of the program in a private tmux server."""

    # The cases run in threads: next() on a count hands each its own number, where "+= 1" on a
    # shared attribute could give two of them the same socket.
    numbers = itertools.count(1)

    def __init__(self, program, folder, name, env=None, width=COLUMNS, height=ROWS, term="tmux-256color"):
        number = next(Term.numbers)
        self.height = height
        self.socket = f"vm-e2e-{os.getpid()}-{number}-{re.sub('[^a-z0-9]', '', name.lower())[:20]}"
        self.folder = folder
        script = os.path.join(folder, "run.sh")
        with open(script, "w") as out:
            out.write(RUN_SCRIPT)
        environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": term}
        environment.update(env or {})
        # tmux drops nothing it is given here: the pane's command sees exactly these values.
        exports = " ".join(f"{k}={shlex_quote(v)}" for k, v in environment.items())
        argv = [program] if isinstance(program, str) else list(program)
        command = f"env {exports} bash {shlex_quote(script)} {shlex_quote(folder)} " + " ".join(
            shlex_quote(a) for a in argv)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "vm", "-x", str(width), "-y", str(height),
                  command, ";", "set", "-g", "status", "off", ";", "set", "-g", "window-size", "manual",
                  ";", "set", "-g", "history-limit", "200", ";", "set", "-s", "escape-time", "0")
        self.socket_path = self.tmux("display", "-p", "#{socket_path}").strip()
        # Every byte the program sends to the terminal, for the bell count and the raw-byte checks.
        self.bytes_file = os.path.join(folder, "terminal.bytes")
        self.tmux("pipe-pane", "-t", "vm", "-o", f"cat >>{shlex_quote(self.bytes_file)}")
        open(os.path.join(folder, "go"), "w").close()
        self.pid = None
        deadline = time.time() + 15
        while self.pid is None and time.time() < deadline:
            try:
                with open(os.path.join(folder, "pid")) as f:
                    self.pid = int(f.read().strip())
            except (OSError, ValueError):
                time.sleep(0.02)
        if self.pid is None:
            self.close()
            raise AssertionError("the program did not start")

    def tmux(self, *args, check=True):
        done = subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True, timeout=20)
        if check and done.returncode != 0:
            raise AssertionError(f"tmux {args[0]}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode("utf-8", errors="replace")

    def raw(self, history=False):
        args = ["capture-pane", "-p", "-e", "-N", "-t", "vm"]
        if history:
            args += ["-S", "-", "-E", "-"]
        return self.tmux(*args)

    def screen(self, rows=ROWS, columns=COLUMNS):
        return parse_capture(self.raw(), rows, columns)

    def wait_for(self, predicate, timeout=20, what="a screen state", rows=ROWS, columns=COLUMNS):
        deadline = time.time() + timeout
        while True:
            screen = self.screen(rows, columns)
            if predicate(screen):
                return screen
            if time.time() > deadline:
                raise AssertionError(f"timed out waiting for {what}; the screen was:\n{screen.dump()}")
            time.sleep(0.05)

    def wait_text(self, needle, timeout=20, **kw):
        return self.wait_for(lambda s: any(needle in row for row in s.text), timeout, repr(needle), **kw)

    def keys(self, text):
        """Types text literally."""
        self.tmux("send-keys", "-t", "vm", "-l", text)

    def key(self, name):
        """Sends a named key, such as C-c or Enter."""
        self.tmux("send-keys", "-t", "vm", name)

    def sent_bytes(self):
        try:
            with open(self.bytes_file, "rb") as f:
                return f.read()
        except OSError:
            return b""

    def sent_bytes_to_the_end(self, timeout=5):
        """Once the program has ended: every byte it sent, with the shell's AFTER behind them, which
        the pane passes on only after the program's last byte (all that came by the time limit)."""
        deadline = time.time() + timeout
        while b"AFTER" not in self.sent_bytes() and time.time() < deadline:
            time.sleep(0.02)
        return self.sent_bytes()

    def bells(self):
        return self.sent_bytes().count(b"\x07")

    def wait_bells(self, count, timeout=5):
        deadline = time.time() + timeout
        while self.bells() < count and time.time() < deadline:
            time.sleep(0.05)
        return self.bells()

    def bytes_read(self):
        """The bytes the program has read so far; see bytes_read."""
        return bytes_read(self.pid)

    def waiting_for_a_key(self, forever=False):
        """Whether the program sleeps in its wait for a key; see key_wait_of."""
        return key_wait_of(self.pid, forever)

    def type_and_wait_taken(self, text, timeout=5):
        """Types text literally and waits until the program has read all of its bytes and is back
        in its wait for a key, or has ended, or the time is up."""
        before = self.bytes_read()
        self.keys(text)
        self.wait_taken(before, len(text.encode()), timeout)

    def key_and_wait_taken(self, name, count=1, timeout=5):
        """Sends a named key of count bytes (C-l: one) and waits as type_and_wait_taken does."""
        before = self.bytes_read()
        self.key(name)
        self.wait_taken(before, count, timeout)

    def wait_taken(self, before, count, timeout):
        """See wait_taken."""
        wait_taken(self.pid, before, count, timeout)

    def kill(self, sig):
        os.kill(self.pid, sig)

    def status(self):
        try:
            with open(os.path.join(self.folder, "status")) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def wait_exit(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            status = self.status()
            if status is not None:
                return status
            time.sleep(0.05)
        raise AssertionError(f"the program did not end within {timeout} s; screen:\n{self.screen().dump()}")

    def stty_same(self):
        with open(os.path.join(self.folder, "stty.before")) as a, open(os.path.join(self.folder, "stty.after")) as b:
            before, after = a.read().strip(), b.read().strip()
        return before == after and before != "", before, after

    def modes(self):
        return self.tmux("display", "-p", "-t", "vm",
                         "alt=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag} "
                         "keypadcursor=#{keypad_cursor_flag} insert=#{insert_flag} "
                         "origin=#{origin_flag} wrap=#{wrap_flag}").strip()

    def clean_terminal_problems(self, echoed=""):
        """What is left wrong with the terminal once the program has ended. echoed: what the
        terminal may have echoed itself of a key typed once it was given back."""
        problems = []
        same, before, after = self.stty_same()
        if not same:
            problems.append(f"stty before {before!r} after {after!r}")
        modes = self.modes()
        if modes != "alt=0 cursor=1 keypad=0 keypadcursor=0 insert=0 origin=0 wrap=1":
            problems.append(f"terminal modes left {modes}")
        # The whole window scrolls, as it did before the program.
        region = self.tmux("display", "-p", "-t", "vm", "#{scroll_region_upper} #{scroll_region_lower}").strip()
        if region != f"0 {self.height - 1}":
            problems.append(f"scroll region left as rows {region} of 0 {self.height - 1}")
        # The shell's AFTER must come out in the default colours, on a line of its own.
        deadline = time.time() + 5
        while "AFTER" not in self.raw() and time.time() < deadline:
            time.sleep(0.05)
        for line in self.raw().split("\n"):
            if "AFTER" in line:
                before_after = line[:line.index("AFTER")]
                visible = SGR.sub("", before_after)
                if visible.strip() not in ("", echoed):
                    problems.append(f"the shell's next output does not start a line: {line!r}")
                # tmux names the default foreground and background together, or apart: 39, then 49.
                codes = SGR.findall(before_after)
                defaults = ("", "0", "39", "39;49", "0;39;49")
                if codes[-1:] == ["49"]:
                    codes = codes[:-1]
                if codes and codes[-1] not in defaults:
                    problems.append(f"attributes left on after the end: {line!r}")
                break
        else:
            problems.append("the shell never wrote after the program")
        return problems

    def left_behind(self):
        """Once the program has ended: the pane as the shell's AFTER leaves it, and the row (1 to
        25) on which AFTER stands."""
        deadline = time.time() + 5
        while time.time() < deadline:
            screen = self.screen()
            rows = [r for r in range(1, ROWS + 1) if screen.row(r).startswith("AFTER")]
            if rows:
                return screen, rows[0]
            time.sleep(0.05)
        raise AssertionError("the shell never wrote AFTER at the start of a row:\n" + self.screen().dump())

    def close(self):
        self.tmux("kill-server", check=False)
        # The killed server leaves its socket file behind.
        if self.socket_path.endswith(self.socket):
            try:
                os.unlink(self.socket_path)
            except OSError:
                pass


def shlex_quote(text):
    return shlex.quote(text)


@contextlib.contextmanager
def running(program, folder, name, files=None, **term_options):
    """The program started in a Term in folder, closed when the block ends however it ends. files:
    the vocabulary as write_dati takes it (None: the good one; False: DATI/ is left as it is)."""
    if files is not False:
        write_dati(folder, files)
    term = Term(program, folder, name, **term_options)
    try:
        yield term
    finally:
        term.close()


@contextlib.contextmanager
def past_title(program, folder, name, files=None, **term_options):
    """As running, once the title row has come."""
    with running(program, folder, name, files, **term_options) as term:
        term.wait_text(TITLE_LINE.strip(), 10)
        yield term


def first_poem(term, timeout=20):
    """Waits for the title, ends the countdown with a space and waits for the first poem; its
    screen."""
    term.wait_text(TITLE_LINE.strip(), 10)
    term.keys(" ")
    return wait_poem(term, timeout)


@contextlib.contextmanager
def on_first_poem(program, folder, name, files=None, timeout=20, **term_options):
    """As running, past the title to the first poem (first_poem): yields the term and the poem's
    screen."""
    with running(program, folder, name, files, **term_options) as term:
        yield term, first_poem(term, timeout)



# --- The real program on a pseudo-terminal of its own ----------------------------------------------

# The environment of a program on a pseudo-terminal of its own, as tmux's panes have it.
PTY_ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="tmux-256color")


class PtyRun:
    """The program on a pseudo-terminal that is not its controlling terminal, so that closing the
    keyboard side ends its input without a hangup signal, and whose end is seen the moment it
    comes: proc, and master, the keyboard and screen side (None once closed). stderr: where its
    standard error goes."""

    def __init__(self, program, folder, env=PTY_ENV, stderr=subprocess.DEVNULL, blocked=()):
        self.master, slave = os.openpty()
        os.set_blocking(self.master, False)
        # blocked: the signals the program's parent holds back, which the program inherits.
        block = (lambda: signal.pthread_sigmask(signal.SIG_BLOCK, blocked)) if blocked else None
        self.proc = subprocess.Popen([program], cwd=folder, stdin=slave, stdout=slave, stderr=stderr,
                                     env=env, start_new_session=True, preexec_fn=block)
        os.close(slave)

    def close_keyboard(self):
        os.close(self.master)
        self.master = None

    def wait_exit(self, timeout):
        """The exit status, or None while the program still runs after timeout seconds."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        """Closes the keyboard side if it is open and kills the program if it is still running."""
        if self.master is not None:
            self.close_keyboard()
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


@contextlib.contextmanager
def on_pty(program, folder, files=None, **pty_options):
    """The program started as a PtyRun in folder, stopped when the block ends however it ends.
    files: the vocabulary as write_dati takes it (None: the good one; False: DATI/ is left as it
    is)."""
    if files is not False:
        write_dati(folder, files)
    run = PtyRun(program, folder, **pty_options)
    try:
        yield run
    finally:
        run.stop()


def reading_position(pid, path_end):
    """How far the program has read the file it holds open whose path ends in path_end, or None
    while it holds none."""
    folder = f"/proc/{pid}/fd"
    try:
        descriptors = os.listdir(folder)
    except OSError:
        return None
    for fd in descriptors:
        try:
            if not os.readlink(os.path.join(folder, fd)).endswith(path_end):
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                return next(int(line.split()[1]) for line in info if line.startswith("pos:"))
        except (OSError, StopIteration, ValueError):
            continue
    return None


def wait_reading(pid, path_end, least, timeout=10):
    """Waits until the program has read at least `least` bytes of the file whose path ends in
    path_end; whether it has."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        position = reading_position(pid, path_end)
        if position is not None and position >= least:
            return True
        time.sleep(0.01)
    return False


def read_output(master, seconds, needle=None):
    """Reads the program's output for the seconds given, or until needle has come; what came."""
    seen = b""
    deadline = time.time() + seconds
    while (needle is None or needle not in seen) and time.time() < deadline:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                seen += os.read(master, 65536)
            except OSError:
                break
    return seen


def drain_output(master):
    """What the program has written and the keyboard side has not read yet, read without waiting."""
    seen = b""
    while select.select([master], [], [], 0)[0]:
        try:
            part = os.read(master, 65536)
        except OSError:
            break
        if not part:
            break
        seen += part
    return seen


def read_to_end(master, timeout=10):
    """Once the program has ended: everything it wrote that the keyboard side has not read yet,
    to the end of its output."""
    seen = b""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not select.select([master], [], [], 0.05)[0]:
            continue
        try:
            part = os.read(master, 65536)
        except OSError:  # the pseudo-terminal's other side is closed, and everything read
            break
        if not part:
            break
        seen += part
    return seen


def read_until(master, needle, timeout):
    """Reads the program's output until needle has come or the time is up; whether it came."""
    return needle in read_output(master, timeout, needle)


def past_title_on_pty(master):
    """Waits for the title screen and ends the countdown with a key; a problem, or None."""
    if not read_until(master, b"scada il tempo", 10):
        return "no title screen on the pseudo-terminal"
    os.write(master, b" ")
    return None


def menu_on_pty(master):
    """Waits for the title screen, ends the countdown with a key and waits for the menu; a problem,
    or None."""
    if (problem := past_title_on_pty(master)) is not None:
        return problem
    if not read_until(master, b"Nuova Poesia", 15):
        return "never showed the menu"
    return None


# --- Servers on the loopback ----------------------------------------------------------------------

class Server:
    """A TCP server on a loopback port of its own, each connection handled by `serve(connection)` in
    a thread, until close."""

    def __init__(self, serve, address="127.0.0.1", port=0, kind=socket.SOCK_STREAM):
        self.closing = threading.Event()
        self.sock = socket.socket(socket.AF_INET, kind)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((address, port))
        self.port = self.sock.getsockname()[1]
        self.sock.settimeout(0.1)
        self.serve = serve
        if kind == socket.SOCK_STREAM:
            self.sock.listen(16)
            threading.Thread(target=self.accept, daemon=True).start()
        else:
            threading.Thread(target=self.serve, args=(self.sock,), daemon=True).start()

    def accept(self):
        while not self.closing.is_set():
            try:
                connection, _ = self.sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def close(self):
        self.closing.set()
        self.sock.close()


# --- Running cases ------------------------------------------------------------------------------

class Failures:
    def __init__(self):
        self.items = []

    def check(self, condition, message):
        if not condition:
            self.items.append(message)
        return condition


def scaled_workers(most):
    """How many cases run at once: up to most, and two for each core this process may run on (the
    cases mostly wait for the program in real time, which a loaded core makes late)."""
    return max(1, min(most, 2 * len(os.sched_getaffinity(0))))


def run_cases(cases, body, workers=6):
    """Runs body(case, folder) for each case in a temp folder of its own, up to `workers` at once
    as the cores allow (scaled_workers). body raises AssertionError or returns a list of problems.
    Exits with the suite's status."""
    workers = scaled_workers(workers)
    failed = []
    root = tempfile.mkdtemp(prefix="vm-e2e-")

    def one(index_case):
        index, case = index_case
        name = case["name"]
        folder = os.path.join(root, f"{index:02d}")
        os.makedirs(folder)
        start = time.time()
        try:
            problems = body(case, folder) or []
        except AssertionError as error:
            problems = [str(error)]
        except Exception:  # a broken test is a failure too, with its trace
            problems = [traceback.format_exc()]
        return name, problems, time.time() - start

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for name, problems, seconds in pool.map(one, enumerate(cases)):
            if problems:
                failed.append(name)
                print(f"FAIL {name} ({seconds:.1f} s)")
                for p in problems:
                    print("    " + p.replace("\n", "\n    "))
            else:
                print(f"ok   {name} ({seconds:.1f} s)")
    sys.stdout.flush()
    if failed:
        print(f"{len(failed)} of {len(cases)} cases failed; folders kept in {root}")
        sys.exit(1)
    shutil.rmtree(root, ignore_errors=True)
    print(f"all {len(cases)} cases passed")
    sys.exit(0)


def main_args():
    """program and replay binaries from the command line."""
    if len(sys.argv) < 3:
        print("usage: SCRIPT PROGRAM REPLAY", file=sys.stderr)
        sys.exit(2)
    if shutil.which("tmux") is None:
        print("SKIP: tmux is missing (scripts/install-deps.sh installs it)")
        sys.exit(SKIP)
    return os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


# --- The poem screen ----------------------------------------------------------------------------

ARTICLES = ["IL", "LO", "L'", "LA", "GLI", "UN", "UNO", "UN'", "UNA", "I"]
STATUS_FINAL = re.compile(r"^ ([1-6]) / ([2-6])   Tempo: [ \d]{3}\d\.\d sec $")


def line_pattern(phrases):
    alternatives = "|".join(re.escape(p) for p in sorted(set(phrases), key=len, reverse=True))
    return re.compile(r"^ {10}(?P<phrase>" + alternatives + r") (?P<article>IL|LO|L'|LA|GLI|UN|UNO|UN'|UNA|I) "
                      r"(?P<word>[A-Z']+)(?P<mark>[;.,:!? ])")


def poem_lines(screen, lines, phrases=PHRASES):
    """The texts of the poem's lines on screen, from the phrase to the end mark: a later poem
    leaves the end of a longer earlier line on its row, which is no part of the line."""
    pattern = line_pattern(phrases)
    found = [pattern.match(screen.row(n + 2)) for n in range(1, lines + 1)]
    if not all(found):
        raise AssertionError(f"no poem of {lines} lines on screen:\n{screen.dump()}")
    return [m.group(0).strip() for m in found]


def menu_item_at(screen):
    """The index of the menu item shown on row 1 from column 29, or None."""
    shown = screen.row(1)[28:78]
    for pro in (False, True):
        for auto in (False, True):
            for colour in (False, True):
                items = menu_items(pro, auto, colour)
                for i, item in enumerate(items):
                    if shown[:len(item)] == item:
                        return i, shown[:len(item)]
    return None


def poem_problems(screen, phrases=PHRASES, words=WORDS, colours="grey", first_poem=True):
    """Checks a finished poem screen against the layout of the poem screen; returns (problems,
    line count). colours: "grey" (first display), "gradient" or "blue" (redrawn with colour off).
    After an earlier poem a row is overwritten through column 70; only what lies beyond may remain."""
    problems = []
    status = STATUS_FINAL.match(screen.row(1)[:27])
    if not status:
        problems.append(f"row 1 holds no final status line: {screen.row(1)!r}")
    elif status.group(1) != status.group(2):
        problems.append(f"final status counts differ: {screen.row(1)[:27]!r}")
    if menu_item_at(screen) is None:
        problems.append(f"row 1 shows no menu item from column 29: {screen.row(1)!r}")
    if screen.row(1)[27] != " " or screen.row(1)[78:].strip():
        problems.append(f"row 1 has characters outside the status line and menu: {screen.row(1)!r}")
    if screen.row(2).strip():
        problems.append(f"row 2 is not empty: {screen.row(2)!r}")
    lines = 0
    while lines < 21 and screen.row(3 + lines).strip():
        lines += 1
    if lines == 0:
        problems.append("no poem line on row 3")
    used = []
    pattern = line_pattern(phrases)
    for n in range(1, lines + 1):
        row = screen.row(n + 2)
        m = pattern.match(row)
        if not m or m.group("phrase") not in phrases or m.group("word") not in words:
            problems.append(f"row {n + 2} is no poem line: {row!r}")
            continue
        used.append(m.group("phrase"))
        if n == lines and m.group("mark") != ".":
            problems.append(f"the last line does not end with a point: {row!r}")
        if row[m.end():70 if not first_poem else COLUMNS].strip():
            problems.append(f"row {n + 2} holds more after the end mark: {row!r}")
        want = {"grey": 7, "blue": 1, "gradient": gradient_colour(n)}[colours]
        wrong = [c + 1 for c in range(COLUMNS) if row[c] != " " and screen.colours[n + 1][c] != want]
        if wrong:
            got_colours = sorted({screen.colours[n + 1][c - 1] for c in wrong}, key=str)
            problems.append(f"row {n + 2} not in colour {want} at columns {wrong[:5]}: {got_colours} {row!r}")
    if len(set(used)) != len(used):
        problems.append(f"a phrase repeats within the poem: {used}")
    for r in range(lines + 3, ROWS + 1):
        if screen.row(r)[:70 if not first_poem and r <= 23 else COLUMNS].strip():
            problems.append(f"row {r} below the poem is not blank: {screen.row(r)!r}")
    for c in range(COLUMNS):
        if screen.row(1)[c] != " " and screen.colours[0][c] != 7:
            problems.append(f"row 1 column {c + 1} not in colour 7")
            break
    return problems, lines


def wait_poem(term, timeout=30):
    """Waits for a finished poem with the menu showing."""
    return term.wait_for(lambda s: STATUS_FINAL.match(s.row(1)[:27]) and menu_item_at(s) is not None,
                         timeout, "a finished poem and the menu")


def answer_report(pid, type_key, ended, timeout=10):
    """Answers the fatal report with a key once it waits for one, and returns the exit status
    (None when the program goes on). The report throws away the keys typed in its pause, then
    waits for one for ever: the key is typed when the kernel shows that wait, and again for as
    long as the program goes on, should it have come in the pause (where the kernel does not
    show the program's wait). type_key() types it; ended(seconds) is the exit status within that
    time, or None."""
    deadline = time.time() + timeout
    wait_key_wait(pid, forever=True, timeout=timeout)
    while True:
        type_key()
        status = ended(1.5)
        if status is not None or time.time() > deadline:
            return status


def answer_fatal(term, key="z", timeout=10):
    """Waits for the fatal report's last line, answers it with a key (answer_report) and returns
    the exit status."""
    term.wait_text(HIT_ANY_KEY, timeout)

    def ended(seconds):
        try:
            return term.wait_exit(seconds)
        except AssertionError:
            return None

    status = answer_report(term.pid, lambda: term.keys(key), ended, timeout)
    if status is None:
        raise AssertionError(f"the fatal report did not end after its key; screen:\n{term.screen().dump()}")
    return status


def end_with_key_2(term):
    """Types key 2; returns what is wrong with the way the program ends: its exit status, the
    terminal it leaves."""
    term.keys("2")
    problems = [] if term.wait_exit(15) == 0 else ["exit status after key 2 is not 0"]
    return problems + term.clean_terminal_problems()


def end_after_report(term):
    """Answers the fatal report on screen; returns what is wrong with the way the program ends."""
    problems = [] if answer_fatal(term) == 1 else ["exit status after the fatal report is not 1"]
    return problems + term.clean_terminal_problems()


def last_row_not_blank(screen):
    """The number of the last row that shows anything, 0 for a blank screen."""
    return max([r for r in range(1, ROWS + 1) if screen.row(r).strip()], default=0)


def screen_left_problems(term, shown, unstable=()):
    """What is wrong with the screen the program left on the normal terminal of a fresh pane: the
    rows of `shown` up to its last that is not blank, from the pane's first row, in their colours
    (rows in `unstable` by their existence only), and the shell's AFTER on the row right below."""
    left, after = term.left_behind()
    problems = []
    last = last_row_not_blank(shown)
    if after != last + 1:
        problems.append(f"the shell's output came on row {after}, not on row {last + 1} right below the "
                        f"last row of the screen:\n{left.dump()}")
        return problems
    for r in range(1, last + 1):
        if r in unstable:
            if not left.row(r).strip():
                problems.append(f"row {r} was not left behind")
        elif left.row(r) != shown.row(r):
            problems.append(f"row {r} left as {left.row(r)!r}, shown as {shown.row(r)!r}")
        elif any(shown.row(r)[c] != " " and left.colour_at(r, c + 1) != shown.colour_at(r, c + 1)
                 for c in range(COLUMNS)):
            problems.append(f"row {r} not left in the colours it was shown in")
    return problems


def report_row(screen, message):
    """The row number of the report line for message, or None."""
    for r in range(1, ROWS + 1):
        if re.fullmatch(re.escape(message) + SUFFIX, screen.row(r).rstrip()):
            return r
    return None


# --- The private print scheduler (with_cupsd.sh) ------------------------------------------------

CUPS_ENV = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cups", "cupsd_env.sh")


def cups(shell):
    """Runs shell commands with the scheduler's helpers at hand (CUPSD_DIR from with_cupsd.sh)."""
    done = subprocess.run(["bash", "-c", f"source {shlex_quote(CUPS_ENV)}; PATH=$PATH:/usr/sbin:/sbin; "
                           f"CUPSD_SOCKET=$CUPS_SERVER; {shell}"], capture_output=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"{shell}: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode(errors="replace")


def add_queue(name):
    cups(f"cupsd_add_capture_queue {shlex_quote(name)}")
    return os.path.join(os.environ["CUPSD_DIR"], name + ".out")


# A wait for a key longer than this is the menu's wait for its next item; the print command polls
# the keyboard a poll (10 ms) at a time.
POLL_SECONDS = 0.01


def wait_print(term, timeout=20):
    """Waits until a print command started by its bell is over, the poem's lines sent: the program
    is back in the menu's wait for its next item, longer than a poll. The print command polls the
    keyboard after every line, and a key typed before its last line is taken by the print, never
    by the menu. Where the kernel does not show the program's wait, the menu's line showing a
    second item after the one at the bell says it (a turn of the item may come within the
    print's first poll)."""
    deadline = time.time() + timeout
    shown = []
    while time.time() < deadline:
        limit = key_wait_limit(term.pid)
        if limit is None:
            item = menu_item_at(term.screen())
            if item is not None and (not shown or shown[-1] != item[0]):
                shown.append(item[0])
            if len(shown) == 3:
                return
        elif limit > 1.5 * POLL_SECONDS:
            return
        time.sleep(0.01)
    raise AssertionError(f"the print command was not over within {timeout} s; screen:\n{term.screen().dump()}")


def print_and_wait(term, key="S", timeout=20):
    """Types the print key, then waits for its bell, which says that the menu took it, and until
    the print command is over (wait_print). Before the bell the menu's wait looks like the one
    after the print, so a bell that never comes is a failure, not a print that was over at once."""
    bells = term.bells()
    term.keys(key)
    if term.wait_bells(bells + 1, timeout) < bells + 1:
        raise AssertionError(f"no bell within {timeout} s of the print key; screen:\n{term.screen().dump()}")
    wait_print(term, timeout)


def printed(path):
    with open(path, "rb") as f:
        return f.read()


def expected_print(screen, lines):
    """What one print command sends for the poem on screen, line ends dropped for the compare:
    a line of one space, then each poem line behind two spaces."""
    return [""] + ["  " + screen.row(n + 2).rstrip() for n in range(1, lines + 1)]


def printed_lines(data):
    """The printed bytes as lines without their carriage return and line feed; every line must end
    with both."""
    if data and not data.endswith(b"\r\n"):
        raise AssertionError(f"the printed bytes do not end with a line end: {data[-20:]!r}")
    parts = data.split(b"\r\n")[:-1]
    if any(b"\r" in p or b"\n" in p or b"\x0c" in p for p in parts):
        raise AssertionError("a lone line end byte or a form feed in the printed bytes")
    return [p.decode("cp437").rstrip() for p in parts]


def slow_files(length=300):
    """A vocabulary whose rhyme sets take seconds to build: 1990 words whose last two characters
    are all different, and five long words that rhyme on their last two letters only, each standing
    twice in a row so that a scan with strides of 1 or 2 always meets it. A set is found only when
    one of these ten is drawn as the seed and its suffix length comes out as 2."""
    alphabet = "".join(chr(c) for c in range(33, 127) if chr(c) not in '",*')
    pairs = [a + b for a in alphabet for b in alphabet if a + b != "XZ"]
    words = ["Q" + pairs[i] for i in range(1990)]
    for i, c in enumerate("ABCDE"):
        word = "R" * (length - 3) + c + "XZ"
        at = 200 * (i + 1) + 2 * i
        words[at:at] = [word, word]
    phrases = [f"FRASE NUMERO {i}" for i in range(30)]
    return {"Frasi": crlf(phrases + ["*"]), "Parole": crlf(words[:1000]), "Parole2": crlf(words[1000:] + ["*"])}


# The code page 437 glyphs of the control bytes 1 to 31 and of 127; bytes 128 to 255 are those of
# Python's own cp437 codec.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyphs(data):
    """The screen text of bytes as the console shows them (the tab aside)."""
    out = []
    for b in data:
        if 1 <= b <= 31:
            out.append(CONTROL_GLYPHS[b - 1])
        elif b == 127:
            out.append("⌂")
        elif b == 0:
            out.append(" ")
        else:
            out.append(bytes([b]).decode("cp437"))
    return "".join(out)
