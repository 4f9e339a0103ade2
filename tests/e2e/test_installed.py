#!/usr/bin/env python3
"""The Debian package installed as a user would install it, and removed again at the end: the
installed program, started by name from a folder without DATI, shows its title and then a poem of
the installed vocabulary; from a folder with a DATI of its own it reads that one, faults and all;
the desktop menu's launcher, with root's PATH and from a home folder that holds a broken DATI,
starts it in the installed vocabulary's folder, where it shows a poem; the man pages are found,
the Italian ones for an Italian locale; the installed vocabulary checker, started by name, answers
its command line, passes the installed vocabulary with its installed lists, and names them in its
advice; removing the package leaves none of its files.

Where the package is installed: as root and with VM_TEST_INSTALL=1 (which .ci/run sets), on this
machine by apt-get, and purged from it again. Otherwise nothing outside FOLDER changes: dpkg
installs the package into a scratch root in FOLDER, the cases run in a mount namespace of their
own in which that root's /usr lies over the machine's, read-only, and dpkg purges the package from
the scratch root afterwards. Where the machine gives no mount namespace, the test is skipped.

    test_installed.py FOLDER      (the folder scripts/build-deb.sh built the package in)
"""

import fcntl
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "package"))
from vm_e2e import *  # noqa: E402,F403
import test_checker  # noqa: E402

PACKAGE = "versimacchinatore"
PROGRAM = "/usr/games/versimacchinatore"
DATA = "/usr/share/games/versimacchinatore"
CHECKER = "versimacchinatore-vocab-check"
CHECKER_LISTS = "/usr/share/games/versimacchinatore-vocab-check/vocab_lists"
# Debian's PATH for users, which holds the games.
USER_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"


DESKTOP_ENTRY = "/usr/share/applications/versimacchinatore.desktop"
# Debian's PATH for root, which does not hold the games.
ROOT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def installed(root="/"):
    done = subprocess.run(["dpkg-query", f"--root={root}", "-W", "-f=${Status}", PACKAGE], capture_output=True)
    return done.returncode == 0 and done.stdout.decode().endswith(" installed")


def left_behind(root="/"):
    """The package's files and folders that are still there under root."""
    paths = [PROGRAM, DATA, "/usr/games/" + CHECKER, os.path.dirname(CHECKER_LISTS), DESKTOP_ENTRY]
    return [path for path in paths if os.path.lexists(os.path.join(root, path.lstrip("/")))]


def apt(*args):
    done = subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-q", "--no-install-recommends"]
                          + list(args), capture_output=True, timeout=900,
                          env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    if done.returncode != 0:
        raise AssertionError(f"apt-get {' '.join(args)}: {done.stdout.decode()}{done.stderr.decode()}")


def installed_items(name, count=None):
    """The items of an installed vocabulary file: one a line, a quoted one without its quotes, up
    to the terminator (or the first count items)."""
    with open(os.path.join(DATA, name), "rb") as f:
        lines = [line.strip() for line in f.read().decode("cp437").split("\r\n")]
    items = [line[1:-1] if line.startswith('"') and line.endswith('"') else line for line in lines]
    return items[:count] if count else items[:items.index("*")]


# The installed program, found on the user's PATH.
INSTALLED = ["versimacchinatore"]
USER_ENV = {"PATH": USER_PATH}


def case_installed_vocabulary(case, folder):
    phrases = installed_items("Frasi")
    words = installed_items("Parole", 1000) + installed_items("Parole2")
    problems = []
    with on_first_poem(INSTALLED, folder, "installed", files=False, env=USER_ENV) as (term, screen):
        problems += poem_problems(screen, phrases=phrases, words=words)[0]
        problems += end_with_key_2(term)
    return problems


def case_own_dati(case, folder):
    problems = []
    with past_title(INSTALLED, folder, "owndati", dict(good_files(), Parole2=None), env=USER_ENV) as term:
        term.keys(" ")
        screen = term.wait_text(HIT_ANY_KEY, 20)
        if report_row(screen, "File not found") is None:
            problems.append(f"no report of 'File not found':\n{screen.dump()}")
        problems += end_after_report(term)
    return problems


def case_man_pages(case, folder):
    problems = []
    # -L stands for LANG=it_IT.UTF-8, whose locale this machine may not have generated.
    for page in (PACKAGE, CHECKER):
        for language, want in [([], f"/usr/share/man/man6/{page}.6.gz"),
                               (["-L", "it_IT.UTF-8"], f"/usr/share/man/it/man6/{page}.6.gz")]:
            done = subprocess.run(["man"] + language + ["-w", page], capture_output=True, timeout=30,
                                  env=dict(os.environ, LC_ALL="C.UTF-8"))
            if done.stdout.decode().strip() != want:
                problems.append(f"man {' '.join(language)} -w {page} finds {done.stdout!r} {done.stderr!r}, not {want}")
    return problems


# The terminal emulators that GLib's launcher looks for on PATH, as its versions in Debian 12 and
# later list them; the test's own stands first on PATH under every one of these names.
TERMINALS = ["xdg-terminal-exec", "gnome-terminal", "mate-terminal", "xfce4-terminal", "kgx", "tilix",
             "konsole", "nxterm", "color-xterm", "rxvt", "dtterm", "xterm", "x-terminal-emulator"]
TERMINAL_SCRIPT = r"""#!/bin/sh
# A terminal emulator as the launcher starts it: notes the folder it was started in and the command
# it was given to run, for the test to run that command there on a terminal of its own.
case $1 in -e|-x|--) shift ;; esac
printf '%s\0' "$(pwd -P)" "$@" >"$VM_LAUNCHED.new" && mv "$VM_LAUNCHED.new" "$VM_LAUNCHED"
"""


def launched_from_the_menu(folder, home):
    """The folder and the command that GLib's launcher (gio launch) starts a terminal with for the
    desktop entry, with root's PATH and from the home folder, without a display."""
    terminals = os.path.join(folder, "terminals")
    os.makedirs(terminals)
    for name in TERMINALS:
        path = os.path.join(terminals, name)
        with open(path, "w") as out:
            out.write(TERMINAL_SCRIPT)
        os.chmod(path, 0o755)
    launched = os.path.join(folder, "launched")
    env = {"PATH": f"{terminals}:{ROOT_PATH}", "HOME": home, "LANG": "C.UTF-8", "VM_LAUNCHED": launched}
    done = subprocess.run(["gio", "launch", DESKTOP_ENTRY], cwd=home, env=env, capture_output=True, timeout=30)
    if done.returncode != 0:
        raise AssertionError(f"gio launch {DESKTOP_ENTRY} with PATH={ROOT_PATH} fails: "
                             f"{done.stdout.decode()}{done.stderr.decode()}")
    # The launcher returns once it has started the terminal, which may not have run yet.
    deadline = time.time() + 15
    while not os.path.exists(launched):
        if time.time() > deadline:
            raise AssertionError(f"gio launch {DESKTOP_ENTRY} started no terminal")
        time.sleep(0.02)
    with open(launched, "rb") as f:
        fields = f.read().decode().split("\0")[:-1]
    return fields[0], fields[1:]


def case_desktop_entry(case, folder):
    home = os.path.join(folder, "home")
    os.makedirs(home)
    write_dati(home, dict(good_files(), Parole2=None))
    where, command = launched_from_the_menu(folder, home)
    problems = []
    if where != DATA:
        problems.append(f"the menu starts the program in {where}, not in {DATA}")
    if command != [PROGRAM]:
        problems.append(f"the menu's command is {command}, not [{PROGRAM!r}]")
    if problems:
        return problems
    # The terminal runs the command in its own folder, with the launcher's environment.
    in_terminal = ["bash", "-c", 'cd "$1" && shift && exec "$@"', "terminal", where] + command
    phrases = installed_items("Frasi")
    words = installed_items("Parole", 1000) + installed_items("Parole2")
    with on_first_poem(in_terminal, folder, "desktop", files=False, env={"PATH": ROOT_PATH, "HOME": home}) as (
            term, screen):
        problems += poem_problems(screen, phrases=phrases, words=words)[0]
        problems += end_with_key_2(term)
    return problems


def package_version(deb):
    done = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True, check=True)
    return done.stdout.decode().strip()


def checker_cases(version):
    """The checker's cases of test_checker.py, on the installed checker, found on the user's PATH."""
    checker = shutil.which(CHECKER, path=USER_PATH)
    if checker is None:
        return [{"name": f"{CHECKER} on the user's PATH", "run": lambda case, folder: [f"no {CHECKER} on {USER_PATH}"]}]
    return [dict(case, name=f"{CHECKER}: {case['name']}")
            for case in test_checker.cases(checker, CHECKER, version, CHECKER_LISTS, DATA)]


CASES = [
    {"name": "from a folder without DATI: the title, then a poem of the installed vocabulary",
     "run": case_installed_vocabulary},
    {"name": "from a folder whose own DATI lacks Parole2: File not found", "run": case_own_dati},
    {"name": "from the desktop menu, with root's PATH and a broken ~/DATI: a poem of the installed vocabulary",
     "run": case_desktop_entry},
    {"name": "the man pages, in English and in Italian", "run": case_man_pages},
]


def run_all(deb):
    """Runs every case on the package as it is installed; returns the suite's status."""
    try:
        run_cases(CASES + checker_cases(package_version(deb)), lambda case, folder: case["run"](case, folder),
                  workers=3)
    except SystemExit as end:
        return end.code
    return 1


def on_this_machine(deb):
    """Installs the package on the machine with apt-get, runs the cases, and purges it."""
    # Two runs of the suite on one machine take turns; a package the test did not install is
    # never replaced or removed.
    lock = open("/run/lock/versimacchinatore-package-test", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    if installed():
        print(f"SKIP: {PACKAGE} is installed on this machine, and this test would remove it")
        return SKIP
    print("The package installed on this machine by apt-get (VM_TEST_INSTALL=1), and purged afterwards")
    apt("install", deb)
    status = 1
    try:
        status = run_all(deb)
    finally:
        apt("purge", PACKAGE)
    left = left_behind()
    if installed() or left:
        print(f"FAIL the package's removal left {left or 'it installed'}")
        status = 1
    return status


def in_a_namespace(command):
    """command in a mount namespace of its own (a user namespace too, for a user other than root)."""
    user = [] if os.geteuid() == 0 else ["--user", "--map-root-user"]
    return ["unshare", "--mount", "--propagation", "private"] + user + command


def scratch_dpkg(root, *args):
    """dpkg on the scratch root alone: its database, its log, its files."""
    force = "depends" if os.geteuid() == 0 else "depends,not-root"
    done = subprocess.run(["dpkg", f"--root={root}", f"--log={root}/var/log/dpkg.log", f"--force-{force}"]
                          + list(args), capture_output=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError(f"dpkg --root {' '.join(args)}: {done.stdout.decode()}{done.stderr.decode()}")


def in_a_scratch_root(deb, folder):
    """Installs the package into a scratch root in folder with dpkg, runs the cases where they see
    its /usr in place of the machine's, and purges it."""
    if subprocess.run(in_a_namespace(["true"]), capture_output=True).returncode != 0:
        print("SKIP: this machine gives no mount namespace, in which the package's scratch root would "
              "stand in for /usr; VM_TEST_INSTALL=1 as root installs it on the machine instead")
        return SKIP
    root = os.path.join(folder, "scratch-root")
    shutil.rmtree(root, ignore_errors=True)
    for sub in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "var/log"):
        os.makedirs(os.path.join(root, sub))
    for name in ("status", "available"):
        open(os.path.join(root, "var/lib/dpkg", name), "w").close()
    print(f"The package installed by dpkg into the scratch root {root}, laid over /usr in a mount "
          "namespace; VM_TEST_INSTALL=1 as root installs it on this machine instead")
    sys.stdout.flush()
    scratch_dpkg(root, "--install", deb)
    status = subprocess.run(in_a_namespace([sys.executable, os.path.abspath(__file__), "--inside", root, deb]),
                            timeout=3600).returncode
    scratch_dpkg(root, "--purge", PACKAGE)
    left = left_behind(root)
    if installed(root) or left:
        print(f"FAIL the package's removal from the scratch root left {left or 'it installed'}")
        status = 1
    shutil.rmtree(root, ignore_errors=True)
    return status


def inside(root, deb):
    """In the mount namespace: the scratch root's /usr over the machine's, read-only, then the cases."""
    # Overlay's list of lower folders is separated by colons, and a colon in a path is escaped.
    lower = os.path.join(root, "usr").replace("\\", "\\\\").replace(":", "\\:")
    done = subprocess.run(["mount", "-t", "overlay", "-o", f"ro,lowerdir={lower}:/usr", "overlay", "/usr"],
                          capture_output=True)
    if done.returncode != 0:
        print(f"SKIP: the scratch root cannot be laid over /usr: {done.stderr.decode().strip()}")
        return SKIP
    # tmux keeps its sockets in a folder of the user's; in a user namespace the user is root, whose
    # folder of the machine's tmux belongs to nobody there.
    sockets = tempfile.mkdtemp(prefix="vm-tmux-")
    os.environ["TMUX_TMPDIR"] = sockets
    try:
        return run_all(deb)
    finally:
        shutil.rmtree(sockets, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3]))
    if len(sys.argv) != 2:
        print("usage: test_installed.py FOLDER", file=sys.stderr)
        sys.exit(2)
    folder = os.path.abspath(sys.argv[1])
    debs = glob.glob(os.path.join(folder, f"{PACKAGE}_*_*.deb"))
    if len(debs) != 1:
        print(f"FAIL: not one package in {sys.argv[1]}: {debs}")
        sys.exit(1)
    if shutil.which("tmux") is None:
        print("SKIP: tmux is missing (scripts/install-deps.sh installs it)")
        sys.exit(SKIP)
    if os.geteuid() == 0 and os.environ.get("VM_TEST_INSTALL") == "1":
        sys.exit(on_this_machine(debs[0]))
    sys.exit(in_a_scratch_root(debs[0], folder))
