#!/usr/bin/env python3
"""The real program in a terminal at 80 x 25: the title screen and its countdown, the first poem,
a key during the countdown, the rotating menu, every menu command in both cases, the colour
gradient, the end by key 2, and a terminal that is too small.

    test_session.py PROGRAM REPLAY
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vm_e2e import *  # noqa: E402,F403

program, replay = main_args()

COUNTDOWN = re.compile(r"^([ \d]\d\.\d) sec\.$")


def title_rows_problems(screen, rows=range(1, 8)):
    """Rows 1 to 7 of the title screen against its texts and colours."""
    want = {1: ("", None), 2: (TITLE_LINE, 10), 3: ("", None), 4: (" " * 27 + CREDIT, 2),
            5: ("", None), 6: ("", None), 7: ("", None)}
    problems = []
    for r in rows:
        text, colour = want[r]
        if screen.row(r) != text.ljust(COLUMNS):
            problems.append(f"title row {r}: {screen.row(r)!r}")
        elif colour is not None:
            bad = [c for c in range(COLUMNS) if screen.row(r)[c] != " " and screen.colour_at(r, c + 1) != colour]
            if bad:
                problems.append(f"title row {r} not in colour {colour}")
    return problems


def case_title_countdown_first_poem(case, folder):
    problems = []
    with running(program, folder, "title") as term:
        # Each row reaches the terminal on its own: the prompt's last row comes after the others.
        screen = term.wait_text(PROMPT_2.strip(), 10)
        problems += title_rows_problems(screen)
        for r, text in ((8, PROMPT_1), (9, PROMPT_2)):
            if not screen.row(r).startswith(text):
                problems.append(f"prompt row {r}: {screen.row(r)!r}")
            elif any(screen.colour_at(r, c + 1) != 4 for c in range(len(text)) if text[c] != " "):
                problems.append(f"prompt row {r} not in colour 4 (red)")
        # The countdown at row 9 column 29, colour 12, falling from 5.0 and never below 0. It
        # reaches the terminal after the prompt, a moment later on a loaded machine.
        term.wait_for(lambda s: COUNTDOWN.match(s.row(9)[28:].rstrip()), 3, "the countdown")
        seen = []
        start = time.time()
        while time.time() - start < 12:
            s = term.screen()
            m = COUNTDOWN.match(s.row(9)[28:].rstrip())
            if not m:
                break
            if any(s.colour_at(9, c) != 12 for c in range(29, 29 + len(m.group(0))) if s.row(9)[c - 1] != " "):
                problems.append("the countdown is not in colour 12 (light red)")
            value = float(m.group(1))
            if not seen or seen[-1] != value:
                seen.append(value)
            time.sleep(0.05)
        lasted = time.time() - start
        if len(seen) < 3:
            problems.append(f"the countdown showed only {seen}")
        if any(v < 0 or v > 10 for v in seen) or any(b > a for a, b in zip(seen[1:], seen[2:])):
            problems.append(f"the countdown did not fall from 5 to 0: {seen}")
        if seen and seen[-1] > 1.0:
            problems.append(f"the countdown ended at {seen[-1]}")
        if not 3.0 < lasted < 9.0:
            problems.append(f"the countdown lasted {lasted:.1f} s instead of about 5")
        # No key: the screen is cleared and the first poem is shown in grey, professional mode off.
        screen = wait_poem(term, 20)
        got, lines = poem_problems(screen)
        problems += got
        if any(TITLE_LINE.strip() in row or "PROFESSIONAL" in row for row in screen.text):
            problems.append("the title screen was not cleared before the poem")
        # The menu rotates up to the professional mode item, which names the mode it switches to.
        screen = term.wait_for(lambda s: (menu_item_at(s) or (None,))[0] == 3, 15, "menu item 3")
        if menu_item_at(screen)[1] != menu_items()[3]:
            problems.append(f"professional mode item: {screen.row(1)!r}")
    return problems


def case_key_in_countdown_frozen(case, folder):
    """A key during the countdown shows the confirmation; a missing last word file stops the
    program right after, so the screen it leaves can be compared cell by cell with the runner."""
    files = good_files()
    files["Parole2"] = None
    write_dati(folder, files)
    expected = run_replay(replay, folder, ["--key", "1:x"])
    problems = []
    with past_title(program, folder, "keyfrozen", files=False) as term:
        term.keys("x")
        screen = term.wait_text(HIT_ANY_KEY, 10)
        problems += compare_with_replay(screen, expected)
        # From the texts themselves: prompt rows blank, the confirmation on row 11 in colour 12.
        if screen.row(8).strip() or screen.row(9).strip() or screen.row(10).strip() or screen.row(12).strip():
            problems.append("rows 8, 9, 10 and 12 are not blank around the confirmation")
        if screen.row(11) != CONFIRMATION.ljust(COLUMNS):
            problems.append(f"confirmation row: {screen.row(11)!r}")
        elif any(screen.colour_at(11, c) != 12 for c in range(26, 53)):
            problems.append("the confirmation is not in colour 12")
        if not re.fullmatch("File not found" + SUFFIX, screen.row(14).rstrip()):
            problems.append(f"report row 14: {screen.row(14)!r}")
    return problems


def case_key_in_countdown_pro_mode(case, folder):
    problems = []
    with past_title(program, folder, "keypro") as term:
        started = time.time()
        term.keys("k")
        screen = wait_poem(term, 20)
        if time.time() - started > 3.5:
            problems.append("the key did not end the countdown at once")
        problems += poem_problems(screen)[0]
        screen = term.wait_for(lambda s: (menu_item_at(s) or (None,))[0] == 3, 15, "menu item 3")
        if menu_item_at(screen)[1] != menu_items(pro=True)[3]:
            problems.append(f"professional mode not on after a key in the countdown: {screen.row(1)!r}")
    return problems


def case_confirmation_held(case, folder):
    """The confirmation stays on the screen for about a second before the vocabulary loads and
    the poem comes; a key typed meanwhile waits for the menu, whose first poll takes it."""
    problems = []
    with running(program, folder, "confirm") as term:
        term.wait_for(lambda s: COUNTDOWN.match(s.row(9)[28:].rstrip()), 10, "the countdown")
        term.keys("k")
        term.keys("2")  # typed while the confirmation is up
        first = last = None
        deadline = time.time() + 10
        while time.time() < deadline and term.status() is None:
            if term.screen().row(11) == CONFIRMATION.ljust(COLUMNS):
                last = time.time()
                first = first or last
            elif first is not None:
                break
            time.sleep(0.02)
        if first is None:
            problems.append("the confirmation was never seen")
        else:
            shown = last - first
            print(f"    the confirmation was seen for {shown:.2f} s")
            # Held for one second; seen between the first and the last look at it.
            if not 0.7 <= shown <= 2.0:
                problems.append(f"the confirmation was seen for {shown:.2f} s, not about a second")
        if term.wait_exit(10) != 0:
            problems.append("the key 2 typed during the confirmation did not end the program")
        left, _ = term.left_behind()
        if not STATUS_FINAL.match(left.row(1)[:27]):
            problems.append(f"no poem was shown before the key 2 typed during the confirmation:\n{left.dump()}")
        problems += term.clean_terminal_problems()
    return problems


def case_raw_sequence_in_menu(case, folder):
    """Bytes that no key of the terminal's description sends, typed in the menu, are one key
    each that does nothing: the program neither ends nor composes, and rings no bell."""
    problems = []
    with on_first_poem(program, folder, "rawkeys", term=case.get("term", "tmux-256color")) as (term, screen):
        poem_rows = screen.text[1:]
        bells = term.bells()
        term.type_and_wait_taken(case["bytes"])
        if term.status() is not None:
            problems.append(f"the program ended, status {term.status()}")
            return problems
        screen = term.screen()
        if screen.text[1:] != poem_rows:
            problems.append(f"the poem changed:\n{screen.dump()}")
        if term.bells() != bells:
            problems.append(f"{term.bells() - bells} bells rang")
        before = (menu_item_at(screen) or (None,))[0]
        term.wait_for(lambda s: (menu_item_at(s) or (before,))[0] != before, 3, "the menu to go on turning")
        problems += end_with_key_2(term)
    return problems


def case_repaint_key_in_countdown(case, folder):
    """Ctrl-L during the countdown repaints and is no key: the countdown goes on to its end, and
    professional mode is not inserted."""
    problems = []
    with running(program, folder, "ctrll-title") as term:
        term.wait_for(lambda s: s.row(9).rstrip().endswith("sec."), 10, "the countdown")
        term.key_and_wait_taken("C-l")
        screen = term.screen()
        if not screen.row(9).rstrip().endswith("sec."):
            problems.append(f"the countdown ended at Ctrl-L:\n{screen.dump()}")
        wait_poem(term, 20)
        if b"PROFESSIONAL MODE INSERITO" in term.sent_bytes():
            problems.append("Ctrl-L inserted professional mode")
        problems += end_with_key_2(term)
    return problems


def case_repaint_after_foreign_output(case, folder):
    """Output from another program scrambles the screen; Ctrl-L draws it again from the console's
    cells, every row as it was (the menu row turns meanwhile), and is no key: no bell."""
    problems = []
    with on_first_poem(program, folder, "ctrll-menu") as (term, before):
        bells = term.bells()
        tty = term.tmux("display", "-p", "-t", "vm", "#{pane_tty}").strip()
        with open(tty, "wb") as out:
            out.write(b"\x1b[0m\x1b[10;1HMessage from somebody: FOREIGN OUTPUT\r\n" * 3 + b"\x1b[2;5H\x1b[K")
        term.wait_text("FOREIGN OUTPUT", 5)
        term.key("C-l")

        def shown(screen, r):
            """A row's text and the colour of each cell that is not blank."""
            return screen.row(r), [c for ch, c in zip(screen.row(r), screen.colours[r - 1]) if ch != " "]

        def same_as_before(screen):
            return all(shown(screen, r) == shown(before, r) for r in range(2, ROWS + 1))

        try:
            term.wait_for(same_as_before, 5, "the screen drawn again")
        except AssertionError as failure:
            after = term.screen()
            problems.append(str(failure))
            problems += [f"row {r}: {shown(before, r)} became {shown(after, r)}" for r in range(2, ROWS + 1)
                         if shown(before, r) != shown(after, r)]
        if term.bells() != bells:
            problems.append("Ctrl-L rang the bell")
        problems += end_with_key_2(term)
    return problems


def case_kept_screen_on_black(case, folder):
    """After key 2 the screen left on the normal terminal keeps its black background in every
    cell of its rows, blanks included, whatever the terminal's own colours; the shell's output
    below it comes in the terminal's own colours."""
    problems = []
    with on_first_poem(program, folder, "keptblack") as (term, shown):
        term.keys("2")
        term.wait_exit(10)
        problems += screen_left_problems(term, shown, unstable=(1,))
        _, after = term.left_behind()
        kept = parse_capture(term.raw()).backgrounds
        for r in range(1, after):
            wrong = [c + 1 for c in range(COLUMNS) if kept[r - 1][c] != 0]
            if wrong:
                problems.append(f"row {r} is not on black in columns {wrong[:10]}...")
        at_after = term.raw().split("\n")[after - 1]
        if parse_capture(at_after, 1).backgrounds[0][0] is not None:
            problems.append(f"the shell's output is not on the terminal's own background: {at_after!r}")
    return problems


def case_menu_rotation(case, folder):
    problems = []
    with on_first_poem(program, folder, "rotation") as (term, screen):
        shown = []
        first_zero_star = None
        start = time.time()
        while time.time() - start < 20 and len(shown) < 8:
            s = term.screen()
            item = menu_item_at(s)
            if item is not None and (not shown or shown[-1] != item[0]):
                shown.append(item[0])
                if item[0] == 0 and first_zero_star is None:
                    first_zero_star = s.row(1)[72]
                if item[1] != menu_items(pro=True)[item[0]]:
                    problems.append(f"menu item {item[0]}: {item[1]!r}")
            time.sleep(0.03)
        want = [0, 1, 2, 3, 4, 5, 0, 1]
        if shown != want[:len(shown)] or len(shown) < 7:
            problems.append(f"menu items shown in the order {shown}, expected {want}")
        if first_zero_star != "*":
            problems.append(f"column 73 does not keep the banner's '*' at the first item 0: {first_zero_star!r}")
        seconds = time.time() - start
        if seconds > 18:
            problems.append(f"a turn of the menu took {seconds:.1f} s")
    return problems


def wait_item(term, index, text, timeout=3):
    return term.wait_for(lambda s: s.row(1)[28:28 + len(text)] == text, timeout, f"menu item {index} {text!r}")


def case_commands(case, folder):
    problems = []
    with on_first_poem(program, folder, "commands") as (term, screen):
        problems += poem_problems(screen)[0]
        poem_rows = screen.text[2:23]
        bells = term.bells()

        def press(key, rings=True):
            nonlocal bells
            want = bells + (1 if rings else 0)
            term.type_and_wait_taken(key)
            got = term.wait_bells(want, 3 if rings else 0)
            if got != want:
                problems.append(f"key {key!r}: {got - bells} bells, expected {want - bells}")
            bells = got

        # Read and archive: a bell and nothing else; a key that is no command: nothing at all.
        for key in "lLaA":
            press(key)
        press("q", rings=False)
        press("\x1bOP", rings=False)  # F1: a key without a character
        if term.screen().text[2:23] != poem_rows:
            problems.append("L, A or another key changed the poem rows")
        # The toggles show their own item at once with its new text; upper and lower case alike.
        # The key that ended the countdown switched professional mode on.
        for key, index, on in (("p", 3, {}), ("P", 3, dict(pro=True)), ("X", 4, dict(pro=True, auto=True)),
                               ("x", 4, dict(pro=True))):
            press(key)
            wait_item(term, index, menu_items(**on)[index])
        press("c")
        screen = wait_item(term, 5, menu_items(pro=True, colour=True)[5])
        got, lines = poem_problems(screen, colours="gradient")
        problems += [f"after c: {p}" for p in got]
        press("C")
        screen = wait_item(term, 5, menu_items(pro=True)[5])
        problems += [f"after C: {p}" for p in poem_problems(screen, colours="blue")[0]]
        if [r.rstrip() for r in screen.text[2:2 + lines]] != [r.rstrip() for r in poem_rows[:lines]]:
            problems.append("the colour redraw changed the poem's texts")
        press("c")
        wait_item(term, 5, menu_items(pro=True, colour=True)[5])
        # Key 1: a new poem, drawn in the gradient since colour mode stays on; the menu starts again
        # from its first item.
        wait_item(term, 0, menu_items(pro=True, colour=True)[0], 5)
        term.wait_for(lambda s: (menu_item_at(s) or (0,))[0] >= 1, 5, "menu item 1 or later")
        press("1")
        screen = term.wait_for(lambda s: (menu_item_at(s) or (None,))[0] == 0 and STATUS_FINAL.match(s.row(1)[:27]),
                               10, "the new poem's first menu item")
        problems += [f"after 1: {p}" for p in poem_problems(screen, colours="gradient", first_poem=False)[0]]
        screen = term.wait_for(lambda s: (menu_item_at(s) or (None,))[0] == 5, 15, "menu item 5")
        if menu_item_at(screen)[1] != menu_items(pro=True, colour=True)[5]:
            problems.append(f"colour mode lost with the new poem: {screen.row(1)!r}")
        press("2")
        status = term.wait_exit(10)
        if status != 0:
            problems.append(f"exit status {status} after key 2")
    return problems


def case_quit_restores(case, folder):
    problems = []
    with on_first_poem(program, folder, "quit") as (term, shown):
        term.keys("2")
        status = term.wait_exit(10)
        if status != 0:
            problems.append(f"exit status {status} after key 2")
        problems += term.clean_terminal_problems()
        # The last screen stays on the normal terminal, in colour, up to the poem's last line, and
        # the shell's output comes right below it: in this 25-row pane the status row stays in
        # sight. The menu item on row 1 may have turned since the poem was read.
        problems += [f"screen left behind: {p}" for p in screen_left_problems(term, shown, unstable=(1,))]
        left, _ = term.left_behind()
        if not STATUS_FINAL.match(left.row(1)[:27]):
            problems.append(f"the status row is gone from the pane: {left.row(1)!r}")
    return problems


def case_flow_control_keys(case, folder):
    """Ctrl-S and Ctrl-Q are keys like any other, never flow control: Ctrl-S in the countdown
    switches professional mode on, and in the menu neither of them stops the screen, which goes
    on turning."""
    problems = []
    with running(program, folder, "ctrls") as term:
        term.wait_for(lambda s: COUNTDOWN.match(s.row(9)[28:].rstrip()), 10, "the countdown")
        term.key("C-s")
        wait_poem(term, 20)
        screen = term.wait_for(lambda s: (menu_item_at(s) or (None,))[0] == 3, 15, "menu item 3")
        if menu_item_at(screen)[1] != menu_items(pro=True)[3]:
            problems.append(f"Ctrl-S in the countdown did not switch professional mode on: {screen.row(1)!r}")
        for key in ("C-s", "C-q"):
            before = menu_item_at(term.screen())[0]
            term.key(key)
            term.wait_for(lambda s: (menu_item_at(s) or (before,))[0] != before, 5,
                          f"the menu to turn on after {key}")
        term.keys("2")
        if term.wait_exit(10) != 0:
            problems.append("exit status after key 2 is not 0")
        problems += term.clean_terminal_problems()
    return problems


def case_too_small(case, folder):
    """A terminal too small for a character of the screen shows the notice on its last row; one
    that hides only blanks shows the part that fits as it is. Growing back redraws the whole grid.
    The fatal report keeps the screen still, so it is compared with the runner's grid: its title
    row reaches column 64 and its report row 14, and nothing stands in row 25 or column 80."""
    files = good_files()
    files["Frasi"] = None
    write_dati(folder, files)
    expected = run_replay(replay, folder, ["--key", "1:x"])
    width, height = case["size"]
    problems = []
    with past_title(program, folder, "small", files=False) as term:
        term.keys("x")
        term.wait_text(HIT_ANY_KEY, 15)
        shown_before = len(term.sent_bytes())
        term.tmux("resize-window", "-t", "vm", "-x", str(width), "-y", str(height))
        if case["notice"]:
            notice = TOO_SMALL[:width].ljust(width)
            screen = term.wait_for(lambda s: s.row(height) == notice, 5, "the notice",
                                   rows=height, columns=width)
            if not all(screen.reverse[height - 1][c] for c in range(len(TOO_SMALL[:width]))):
                problems.append("the notice is not in reverse video")
            visible = range(1, height)
        else:
            # The resize redraws the screen; what it shows is checked once it stands, or at the
            # end of the wait.
            visible = range(1, height + 1)
            try:
                screen = term.wait_for(lambda s: len(term.sent_bytes()) > shown_before and all(
                    s.row(r) == expected.row(r)[:width] for r in visible), 5, "the redrawn screen",
                    rows=height, columns=width)
            except AssertionError:
                screen = term.screen(height, width)
            if TOO_SMALL.encode() in term.sent_bytes():
                problems.append(f"the notice was shown at {width}x{height}")
        for r in visible:
            if screen.row(r) != expected.row(r)[:width]:
                problems.append(f"row {r} at {width}x{height}: {screen.row(r)!r}")
        term.tmux("resize-window", "-t", "vm", "-x", "80", "-y", "25")
        try:
            screen = term.wait_for(lambda s: not compare_with_replay(s, expected), 5, "the whole grid again")
        except AssertionError:
            screen = term.screen()
        problems += compare_with_replay(screen, expected)
        # A resize is no key: once the screen is redrawn, the report waits for its key again.
        if wait_key_wait(term.pid, forever=True) is False or term.status() is not None:
            problems.append("the resize ended the fatal wait")
        term.keys("z")
        if term.wait_exit(10) != 1:
            problems.append("exit status after the fatal report is not 1")
    return problems


def case_too_small_menu(case, folder):
    """The menu keeps running in a terminal too narrow for its row (which reaches column 78);
    growing back shows the whole poem again."""
    problems = []
    with on_first_poem(program, folder, "smallmenu") as (term, _):
        term.tmux("resize-window", "-t", "vm", "-x", "70", "-y", "20")
        term.wait_for(lambda s: s.row(20) == TOO_SMALL.ljust(70), 5, "the notice", rows=20, columns=70)
        term.type_and_wait_taken("c")  # acted on while small: the gradient is there once it grows
        term.tmux("resize-window", "-t", "vm", "-x", "80", "-y", "25")
        # Row 1 shows the menu while small too: the grid is whole again only once the notice goes.
        screen = term.wait_for(lambda s: not any(TOO_SMALL in r for r in s.text) and (
                                   (menu_item_at(s) or (None, ""))[1] == menu_items(pro=True, colour=True)[5]
                                   or (menu_item_at(s) or (0,))[0] == 0), 5, "the menu after growing")
        problems += poem_problems(screen, colours="gradient")[0]
    return problems


def case_whole_run_80x24(case, folder):
    """The commonest default window: title, countdown, poem, a turn of the menu, a new poem and key
    2, all on 24 rows, whose row 25 the program never writes: never the notice, every row seen."""
    problems = []
    with running(program, folder, "24rows", height=24) as term:
        screen = term.wait_text(PROMPT_2.strip(), 10, rows=24)
        problems += title_rows_problems(screen)
        screen = term.wait_for(lambda s: COUNTDOWN.match(s.row(9)[28:].rstrip()), 5, "the countdown", rows=24)
        screen = wait_poem(term, 20)
        problems += poem_problems(screen)[0]
        term.wait_for(lambda s: (menu_item_at(s) or (None,))[0] == 2, 10, "menu item 2", rows=24)
        bells = term.bells()
        term.keys("1")
        term.wait_bells(bells + 1)
        # The new poem's menu starts again at its first item, which the old one reaches only
        # seconds later.
        screen = term.wait_for(lambda s: STATUS_FINAL.match(s.row(1)[:27]) and (menu_item_at(s) or (None,))[0] == 0,
                               20, "the next poem")
        problems += poem_problems(screen, first_poem=False)[0]
        term.keys("2")
        if term.wait_exit(10) != 0:
            problems.append("exit status after key 2 is not 0")
        if TOO_SMALL.encode() in term.sent_bytes():
            problems.append("the notice was shown on 80 x 24")
        problems += term.clean_terminal_problems()
    return problems


CASES = [
    {"name": "title screen, countdown and first poem", "run": case_title_countdown_first_poem},
    {"name": "key during the countdown: confirmation screen", "run": case_key_in_countdown_frozen},
    {"name": "key during the countdown: professional mode on", "run": case_key_in_countdown_pro_mode},
    {"name": "rotating menu texts in order", "run": case_menu_rotation},
    {"name": "commands 1 L A P X C in both cases, other keys, 2", "run": case_commands},
    {"name": "key 2 restores the terminal and leaves the screen", "run": case_quit_restores},
    {"name": "Ctrl-S and Ctrl-Q are keys", "run": case_flow_control_keys},
    {"name": "the confirmation stays a second, keys typed meanwhile wait", "run": case_confirmation_held},
    {"name": "Ctrl-L during the countdown is no key", "run": case_repaint_key_in_countdown},
    {"name": "the screen kept after key 2 stays on black", "run": case_kept_screen_on_black},
    {"name": "Ctrl-L draws the screen again after foreign output", "run": case_repaint_after_foreign_output},
] + [{"name": f"{name} in the menu", "run": case_raw_sequence_in_menu, "bytes": data, **extra}
     for name, data, extra in [
         ("F1 as some terminals send it (ESC [ 1 1 ~)", "\x1b[11~", {}),
         ("a bracketed paste", "\x1b[200~qwe\x1b[201~", {}),
         ("an SGR mouse press and release", "\x1b[<0;12;22M\x1b[<0;12;22m", {}),
         ("an SGR mouse report where the description lists ESC [ <", "\x1b[<0;12;22M\x1b[<0;12;22m",
          {"term": "xterm-256color"}),
         ("a mouse report of three bytes at column 17, row 18", "\x1b[M 12", {}),
         ("Alt-2 and Alt-1", "\x1b" "2\x1b" "1", {}),
         ("Alt-x and Alt-C", "\x1bx\x1bC", {}),
         ("an OSC reply ended by BEL", "\x1b]11;rgb:2222/2222/2222\x07", {}),
         ("an OSC reply ended by ST", "\x1b]2;2\x1b\\", {}),
         ("a DCS reply", "\x1bP1$r2;1m\x1b\\", {}),
         ("an APC, a PM and an SOS string", "\x1b_2\x1b\\\x1b^1\x1b\\\x1bXS\x1b\\", {}),
         ("the 8-bit CSI, then 2~", "\u009b2~", {}),
     ]] + [
    {"name": "too small 60x20 during the fatal report", "run": case_too_small, "size": (60, 20),
     "notice": True},
    {"name": "too small 63x25 during the fatal report", "run": case_too_small, "size": (63, 25),
     "notice": True},
    {"name": "80x24 during the fatal report: row 25 is blank", "run": case_too_small,
     "size": (80, 24), "notice": False},
    {"name": "79x25 during the fatal report: column 80 is blank", "run": case_too_small,
     "size": (79, 25), "notice": False},
    {"name": "a whole run at 80x24 without the notice", "run": case_whole_run_80x24},
    {"name": "too small during the menu", "run": case_too_small_menu},
]

run_cases(CASES, lambda case, folder: case["run"](case, folder), workers=10)
