#!/usr/bin/env python3
"""The Debian package installed on this machine, as a user would install it, and removed again at
the end: the installed program, started by name from a folder without DATI, shows its title and
then a poem of the installed vocabulary; from a folder with a DATI of its own it reads that one,
faults and all; the man pages are found, the Italian ones for an Italian locale; the installed
vocabulary checker, started by name, answers its command line, passes the installed vocabulary
with its installed lists, and names them in its advice; removing the package leaves none of its
files. Needs root (skipped otherwise).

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


def installed():
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True)
    return done.returncode == 0 and done.stdout.decode().endswith(" installed")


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


def installed_version():
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", PACKAGE], capture_output=True)
    return done.stdout.decode()


def checker_cases():
    """The checker's cases of test_checker.py, on the installed checker, found on the user's PATH."""
    checker = shutil.which(CHECKER, path=USER_PATH)
    if checker is None:
        return [{"name": f"{CHECKER} on the user's PATH", "run": lambda case, folder: [f"no {CHECKER} on {USER_PATH}"]}]
    return [dict(case, name=f"{CHECKER}: {case['name']}")
            for case in test_checker.cases(checker, CHECKER, installed_version(), CHECKER_LISTS, DATA)]


CASES = [
    {"name": "from a folder without DATI: the title, then a poem of the installed vocabulary",
     "run": case_installed_vocabulary},
    {"name": "from a folder whose own DATI lacks Parole2: File not found", "run": case_own_dati},
    {"name": "the man pages, in English and in Italian", "run": case_man_pages},
]

if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: test_installed.py FOLDER", file=sys.stderr)
        sys.exit(2)
    debs = glob.glob(os.path.join(os.path.abspath(sys.argv[1]), f"{PACKAGE}_*_*.deb"))
    if len(debs) != 1:
        print(f"FAIL: not one package in {sys.argv[1]}: {debs}")
        sys.exit(1)
    if os.geteuid() != 0:
        print("SKIP: installing the package needs root")
        sys.exit(SKIP)
    if shutil.which("tmux") is None:
        print("SKIP: tmux is missing (scripts/install-deps.sh installs it)")
        sys.exit(SKIP)
    # Two runs of the suite on one machine take turns; a package the test did not install is
    # never replaced or removed.
    lock = open("/run/lock/versimacchinatore-package-test", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    if installed():
        print(f"SKIP: {PACKAGE} is installed on this machine, and this test would remove it")
        sys.exit(SKIP)
    apt("install", debs[0])
    status = 1
    try:
        run_cases(CASES + checker_cases(), lambda case, folder: case["run"](case, folder), workers=3)
    except SystemExit as end:
        status = end.code
    finally:
        apt("purge", PACKAGE)
    left = [path for path in (PROGRAM, DATA, "/usr/games/" + CHECKER, os.path.dirname(CHECKER_LISTS),
                              "/usr/share/applications/versimacchinatore.desktop") if os.path.exists(path)]
    if installed() or left:
        print(f"FAIL the package's removal left {left or 'it installed'}")
        status = 1
    sys.exit(status)
