"""Commands on the program's console, through a real pseudo-terminal of
80x24, 80x25 and 132x50: what a command wrote (the introduction, the raw-file
view's listing, a failed sort's message) comes back whole after the terminal
shrinks and grows and after Ctrl-Z and fg under a shell with job control; a
failed command's message stands on rows of its own below the boxes; the
editor sees the program's console and nothing of the real terminal's size;
Ctrl-Z in MORE stops the program with the command; keys reach the command as
typed; the terminal's modes are as before once the program has ended."""

import os
import signal
import tempfile
import shutil
import unittest

from harness import (BIN_DIR, ESC, Session, children, crlf, process_state, start_at_main_menu,
                     stop_and_fg, wait_until)

SELECT = "Press the Key of your Selection"
ANY_KEY = "Press <ANY KEY> to continue..."
VIEW_PROMPT = "Press Any Key to Continue ... "
SCHEDULE = crlf([b"0615 830pm130HBOFIRST SHOWING", b"0614 900pm200HBOSECOND SHOWING"])
LONG = crlf([b"06%02d 830pm130HBOMOVIE NUMBER %02d" % (n % 28 + 1, n) for n in range(60)])
SIZES = [(80, 24), (80, 25), (132, 50)]
SHELL = {"PS1": "$ ", "PATH": BIN_DIR + os.pathsep + os.environ.get("PATH", "")}


def console_rows(rows):
    """The rows of the console the program gives its commands."""
    return 25 if rows >= 25 else 24


# The screens that wait for a key over what a command wrote: the keys that
# lead there from the introduction, the prompt they wait with, the files and
# a piece of what the command wrote.
WAITING = [
    ("introduction", "", ANY_KEY, {"SCHEDULE.DAT": SCHEDULE}, "R E E L   R E G I S T E R"),
    ("raw-file view", " mt", VIEW_PROMPT, {"SCHEDULE.DAT": SCHEDULE}, "0614 900pm200HBOSECOND SHOWING"),
    ("failed sort", " msn", ANY_KEY, {}, "File not found - SCHEDULE.DAT"),
]


def reach(s, keys, prompt, row=24):
    """From the introduction, types keys one at a time (each once the screen
    before has settled) and waits for the prompt on its row."""
    s.wait_text(ANY_KEY, row=24)
    for key in keys:
        s.wait_quiet(0.1)
        s.send(key)
    s.wait_text(prompt, row=row)
    s.wait_quiet(0.2)


def resize_while_paging(s, rows):
    """The console of a session in MORE takes `rows` rows: the program draws
    the screen again (the emulator here moves the rows up by itself), then
    settles at the new size."""
    before = s.bytes_written()
    s.resize(rows, 80)
    wait_until(lambda: s.bytes_written() > before, "the repaint")
    s.wait_quiet(0.2)


def picture(s):
    """Rows 1-24 as the terminal shows them: each character with its colours
    (a blank's colours left out)."""
    return [[cell if cell[0] != " " else " " for cell in (s.cell(r, c) for c in range(1, 81))]
            for r in range(1, 25)]


def shell_session(cols, rows, **kwargs):
    """An interactive bash with job control in the pty, at its prompt."""
    env = dict(SHELL)
    env.update(kwargs.pop("env", {}))
    s = Session(program="/bin/bash", args=["--norc", "--noprofile", "-i"], env=env, cols=cols,
                rows=rows, **kwargs)
    s.wait_text("$ ")
    return s


class WhatACommandWroteStays(unittest.TestCase):
    def test_through_a_shrink_and_a_grow(self):
        for cols, rows in SIZES:
            for name, keys, prompt, files, written in WAITING:
                with self.subTest(size="%dx%d" % (cols, rows), screen=name), \
                        Session(files=files, cols=cols, rows=rows) as s:
                    reach(s, keys, prompt)
                    self.assertIn(written, s.screen_text())
                    before = picture(s)
                    s.resize(20, 60)
                    s.wait_text("Reel Register needs at least 80x24", row=1)
                    s.resize(rows, cols)
                    s.wait_text(prompt, row=24)
                    s.wait_quiet(0.2)
                    self.assertEqual(picture(s), before)
                    # Below the console nothing is ever drawn.
                    self.assertEqual(s.screen_text().split("\n")[console_rows(rows):],
                                     [" " * cols] * (rows - console_rows(rows)))
                    s.send("x")
                    s.wait_text(SELECT, row=24)

    def test_through_ctrl_z_and_fg_under_a_shell(self):
        for cols, rows in SIZES:
            for name, keys, prompt, files, written in WAITING:
                with self.subTest(size="%dx%d" % (cols, rows), screen=name):
                    work = tempfile.mkdtemp(prefix="reel-hosted-")
                    self.addCleanup(shutil.rmtree, work, True)
                    with shell_session(cols, rows, workdir=work, files=files) as s:
                        s.send("reelregs\r")
                        reach(s, keys, prompt)
                        before = picture(s)
                        self.assertIn(written, s.screen_text())
                        stop_and_fg(s, prompt, row=24)
                        s.wait_quiet(0.2)
                        self.assertEqual(picture(s), before)
                        s.send("x")
                        s.wait_text(SELECT, row=24)


class AFailedCommandsMessage(unittest.TestCase):
    # The keys from the main menu, the command's message, the row below the
    # boxes where it starts, a box that stays where it was.
    CASES = [
        ("sort without a schedule", {}, {}, "sn", "File not found - SCHEDULE.DAT", 17,
         (14, "Sorting NORMAL Chronological Order")),
        ("edit without an editor", {"SCHEDULE.DAT": SCHEDULE},
         {"VISUAL": "", "EDITOR": "", "PATH": "/nonexistent"}, "e",
         "No editor could be started (set VISUAL or EDITOR)", 21, (3, "MODIFY SCHEDULE")),
        # The user's editor is named, and no other editor starts in its place.
        ("edit with an editor not found", {"SCHEDULE.DAT": SCHEDULE},
         {"VISUAL": "nosuchedit", "EDITOR": "vi"}, "e", "nosuchedit: not found", 21,
         (3, "MODIFY SCHEDULE")),
    ]

    def test_stands_on_rows_of_its_own_below_the_boxes(self):
        for rows in (24, 25):
            for name, files, env, keys, message, row, (box_row, box) in self.CASES:
                with self.subTest(name, rows=rows), \
                        start_at_main_menu(files=files, env=env, rows=rows) as s:
                    s.send("m")
                    s.wait_text("MODIFY SCHEDULE")
                    s.wait_quiet(0.1)
                    s.send(keys)
                    s.wait_text(ANY_KEY, row=24)
                    s.wait_quiet(0.2)
                    self.assertEqual(s.text(row).rstrip(), message)
                    self.assertEqual(s.text(row - 1).strip(" ░"), "")
                    for r in range(row + 1, 24):
                        self.assertEqual(s.text(r).strip(), "", r)
                    self.assertIn(box, s.text(box_row))
                    self.assertEqual(s.text(24).strip(), ANY_KEY)


def editor_stand_in(directory, body):
    """An editor script that writes what it sees into seen.log (in the
    working directory), then runs body."""
    path = os.path.join(directory, "editor")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                "trap 'echo winch >> seen.log' WINCH\n"
                "printf 'size=%s env=%sx%s term=%s\\n' \"$(stty size)\" \"$COLUMNS\" \"$LINES\" \"$TERM\" "
                "> seen.log\n" + body)
    os.chmod(path, 0o755)
    return path


class TheEditor(unittest.TestCase):
    def setUp(self):
        self.tools = tempfile.mkdtemp(prefix="reel-editor-")
        self.addCleanup(shutil.rmtree, self.tools, True)

    def test_sees_the_console_and_no_resize(self):
        # It waits for the test, then looks at its size again.
        editor = editor_stand_in(self.tools, "while [ ! -e editor.go ]; do sleep 0.05; done\n"
                                             "printf 'after=%s\\n' \"$(stty size)\" >> seen.log\n")
        for cols, rows in SIZES:
            with self.subTest(size="%dx%d" % (cols, rows)), \
                    start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, env={"VISUAL": editor},
                                       cols=cols, rows=rows) as s:
                s.send("me")
                wait_until(lambda: s.has_file("seen.log"), "the editor")
                # Wider, taller (or shorter) on the same side of 24 and 25
                # rows, narrower than 80, and back.
                s.resize(rows + 5 if rows >= 25 else rows - 4, cols + 20)
                s.resize(rows, 60)
                s.resize(rows, cols)
                s.wait_quiet(0.2)
                with open(s.path("editor.go"), "w"):
                    pass
                s.wait_text(SELECT, row=24)
                seen = s.read_file("seen.log").decode()
                console = console_rows(rows)
                self.assertEqual(seen, "size=%d 80 env=80x%d term=xterm-256color\nafter=%d 80\n"
                                 % (console, console, console))

    def test_gets_the_keys_as_typed_in_the_modes_it_asks_for(self):
        # Application cursor keys and keypad on, then eight bytes read raw.
        editor = editor_stand_in(self.tools, "stty raw -echo\n"
                                             "printf '\\033[?1h\\033=ready'\n"
                                             "dd bs=1 count=8 of=keys.log 2>/dev/null\n"
                                             "exit 3\n")
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, env={"VISUAL": editor}) as s:
            s.send("m")
            s.wait_text("MODIFY SCHEDULE")
            s.send("e")
            s.wait_text("ready")
            # As a terminal in those modes sends them: Up, keypad 1, Ctrl-C, Escape.
            s.send(b"\x1bOA\x1bOq\x03\x1b")
            wait_until(lambda: s.has_file("keys.log") and len(s.read_file("keys.log")) == 8, "the keys")
            self.assertEqual(s.read_file("keys.log"), b"\x1bOA\x1bOq\x03\x1b")
            # Its status reaches the program: a failed edit waits for a key.
            s.wait_text(ANY_KEY, row=24)
            with s.lock:
                raw = bytes(s.raw)
            asked = raw.find(b"\x1b[?1h\x1b=")
            self.assertGreater(asked, 0)
            self.assertGreater(raw.find(b"\x1b[?1l\x1b>", asked), asked)
            s.send("x")
            s.wait_text(SELECT, row=24)
            s.send("qqy")
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.restored())


    def test_what_it_writes_goes_through_the_terminals_codeset(self):
        # In the C locale (ASCII) an editor writing UTF-8, a line of the
        # line-drawing set and a title sequence: the terminal gets ASCII, the
        # line through the line-drawing set, and no sequence of the editor's.
        editor = editor_stand_in(self.tools, "printf 'caf\\303\\251 \\033(0q\\033(B "
                                             "\\033]0;pwned\\007shown\\n'\n"
                                             "while [ ! -e editor.go ]; do sleep 0.05; done\n")
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, env={"VISUAL": editor}, locale="C",
                                utf8=False) as s:
            s.send("m")
            s.wait_text("MODIFY SCHEDULE")
            since = s.bytes_written()
            s.send("e")
            s.wait_text("shown")
            s.wait_quiet(0.2)
            self.assertEqual(s.text(21).rstrip(), "caf?? \u2500 shown")
            with s.lock:
                out = bytes(s.raw[since:])
            self.assertFalse([b for b in out if b >= 0x80], out)
            self.assertNotIn(b"\x1b]", out)
            self.assertIn(b"\x1b(0q", out)
            with open(s.path("editor.go"), "w"):
                pass
            s.wait_text(SELECT, row=24)


def rows_shown(s, first, last):
    return [s.text(r).rstrip() for r in range(first, last + 1)]


class MoreKeys(unittest.TestCase):
    def test_enter_a_line_space_a_page_q_the_end(self):
        with Session(files={"SCHEDULE.DAT": LONG}) as s:
            reach(s, " mt", "-- More -- (Space page, Enter line, Q quit)", row=25)
            self.assertEqual(s.text(24).rstrip(), "0624 830pm130HBOMOVIE NUMBER 23")
            s.send("\r")
            s.wait_text("MOVIE NUMBER 24", row=24)
            s.wait_text("-- More --", row=25)
            s.send(" ")
            s.wait_text("MOVIE NUMBER 48", row=24)
            s.wait_text("-- More --", row=25)
            s.send("q")
            # MORE is done: the view's own prompt follows at once, nothing more paged.
            s.wait_text(VIEW_PROMPT, row=24)
            self.assertNotIn("MOVIE NUMBER 49", s.screen_text())
            s.send("x")
            s.wait_text(SELECT, row=24)


class TheConsoleFollows24And25Rows(unittest.TestCase):
    def setUp(self):
        self.tools = tempfile.mkdtemp(prefix="reel-editor-")
        self.addCleanup(shutil.rmtree, self.tools, True)

    def expect_second_page(self, s, rows):
        """The second page of LONG ends at movie 46 on a console of `rows`
        rows, its lines above the prompt on the last row."""
        s.wait_text("MOVIE NUMBER 46", row=rows - 1)
        s.wait_text("-- More --", row=rows)
        s.wait_quiet(0.2)
        self.assertEqual(rows_shown(s, 1, rows - 1),
                         ["06%02d 830pm130HBOMOVIE NUMBER %02d" % (n % 28 + 1, n)
                          for n in range(48 - rows, 47)])

    def test_more_pages_by_24_rows_after_a_shrink_from_25(self):
        with Session(files={"SCHEDULE.DAT": LONG}, rows=25) as s:
            reach(s, " mt", "-- More --", row=25)
            resize_while_paging(s, 24)
            # The prompt moved up with the page: the console is 24 rows now.
            s.wait_text("-- More --", row=24)
            s.wait_text("MOVIE NUMBER 23", row=23)
            s.send(" ")
            # The next page is one of 24 rows: 23 lines and the prompt.
            self.expect_second_page(s, 24)
            self.assertNotIn("MOVIE NUMBER 47", s.screen_text())
            s.send(" ")
            s.wait_text(VIEW_PROMPT, row=24)
            self.assertIn("MOVIE NUMBER 59", s.text(23))
            s.send("x")
            s.wait_text(SELECT, row=24)

    def test_more_pages_by_25_rows_after_a_grow_from_24(self):
        # LINES=24 in its environment speaks of the old console once it has grown.
        with Session(files={"SCHEDULE.DAT": LONG}, rows=24) as s:
            reach(s, " mt", "-- More --", row=24)
            resize_while_paging(s, 25)
            s.send(" ")
            # 24 lines and the prompt on row 25.
            self.expect_second_page(s, 25)
            s.send("q")
            s.wait_text(VIEW_PROMPT, row=24)

    def test_the_editor_gets_the_new_size_only_across_the_line(self):
        # It draws a ruler on its last row, again on every SIGWINCH.
        path = os.path.join(self.tools, "editor")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n"
                    "ruler() { set -- $(stty size); printf '\\033[2J\\033[%d;1HRULER %sx%s' $1 $2 $1; }\n"
                    "trap 'echo winch $(stty size) >> seen.log; ruler' WINCH\n"
                    "ruler\n"
                    "while [ ! -e editor.go ]; do sleep 0.05; done\n")
        os.chmod(path, 0o755)
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, env={"VISUAL": path}, rows=25) as s:
            s.send("me")
            s.wait_text("RULER 80x25", row=25)
            s.resize(24, 80)
            s.wait_text("RULER 80x24", row=24)
            # Resizes on one side of the line never reach it.
            for rows, cols in ((24, 120), (20, 80), (24, 60), (24, 80)):
                s.resize(rows, cols)
            s.wait_text("RULER 80x24", row=24)
            s.resize(30, 80)
            s.wait_text("RULER 80x25", row=25)
            s.resize(25, 100)
            s.resize(25, 80)
            s.wait_quiet(0.3)
            with open(s.path("editor.go"), "w"):
                pass
            s.wait_text(SELECT, row=24)
            self.assertEqual(s.read_file("seen.log"), b"winch 24 80\nwinch 25 80\n")

    @unittest.skipUnless(shutil.which("vim"), "vim is not installed")
    def test_vims_ruler_comes_to_row_24(self):
        # Its ruler says how many rows it has.
        vim = "vim -u NONE -i NONE -N -n -c 'set ruler laststatus=0 rulerformat=rows%{&lines}'"
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, env={"VISUAL": vim}, rows=25) as s:
            s.send("me")
            s.wait_text("rows25", row=25)
            s.resize(24, 80)
            s.wait_text("rows24", row=24)
            s.send(ESC + b":q\r")
            s.wait_text(SELECT, row=24)


class CtrlZ(unittest.TestCase):
    def test_in_more_stops_the_program_with_the_command(self):
        with shell_session(80, 25, files={"SCHEDULE.DAT": LONG}) as s:
            s.send("reelregs\r")
            reach(s, " mt", "-- More --", row=25)
            program = wait_until(lambda: children(s.proc.pid) and children(s.proc.pid)[0], "the program")
            command = children(program)[0]
            page = picture(s)
            s.send(b"\x1a")
            s.wait_text("Stopped")
            wait_until(lambda: process_state(program) == "T", "the program's stop")
            wait_until(lambda: process_state(command) == "T", "the command's stop")
            with s.lock:
                s.screen.reset()
            s.send("fg\r")
            s.wait_text("-- More --", row=25)
            s.wait_quiet(0.2)
            self.assertEqual(picture(s), page)
            wait_until(lambda: process_state(command) != "T", "the command going on")
            # The pager goes on where it was.
            s.send(" ")
            s.wait_text("MOVIE NUMBER 47")
            s.send(" ")
            s.wait_text(VIEW_PROMPT, row=24)

    def test_is_the_commands_key_where_nothing_could_bring_the_program_back(self):
        # As the leader of its own session (xterm -e reelregs), the program
        # never stops: MORE gets Ctrl-Z as a key and pages on.
        with Session(files={"SCHEDULE.DAT": LONG}) as s:
            reach(s, " mt", "-- More --", row=25)
            s.send(b"\x1a")
            s.wait_text("MOVIE NUMBER 47")
            self.assertNotEqual(process_state(s.proc.pid), "T")

    def test_a_command_that_stops_itself_stops_the_program(self):
        stopper = os.path.join(tempfile.mkdtemp(prefix="reel-stopper-"), "interpreter")
        self.addCleanup(shutil.rmtree, os.path.dirname(stopper), True)
        with open(stopper, "w") as f:
            f.write("#!/bin/sh\nkill -STOP $$\nexec '%s' \"$@\"\n" % os.path.join(BIN_DIR, "reelcmd"))
        os.chmod(stopper, 0o755)
        # Under a shell: the program stops with it, and fg brings both back.
        with shell_session(80, 25, env={"COMSPEC": stopper}) as s:
            s.send("reelregs\r")
            s.wait_text("Stopped")
            with s.lock:
                s.screen.reset()
            s.send("fg\r")
            s.wait_text("R E E L   R E G I S T E R")
            s.wait_text(ANY_KEY, row=24)
        # Where nothing could bring the program back, the command goes on.
        with Session(env={"COMSPEC": stopper}) as s:
            s.wait_text("R E E L   R E G I S T E R")
            s.wait_text(ANY_KEY, row=24)


class TheTerminalAfterwards(unittest.TestCase):
    def test_stty_says_the_same_after_the_program(self):
        with shell_session(80, 24, files={"SCHEDULE.DAT": LONG}, env={"VISUAL": "true"}) as s:
            s.send("stty -a > before.txt\r")
            s.wait_quiet(0.2)
            s.send("reelregs\r")
            reach(s, " mt", "-- More --")
            stop_and_fg(s, "-- More --", row=24)
            for key in ("  ", "x", "e"):
                s.send(key)
                s.wait_quiet(0.3)
            s.wait_text(SELECT, row=24)
            s.send("qqy")
            wait_until(lambda: len(children(s.proc.pid)) == 0, "the program's end")
            s.send("stty -a > after.txt\r")
            wait_until(lambda: s.has_file("after.txt") and s.read_file("after.txt"), "stty")
            self.assertEqual(s.read_file("after.txt"), s.read_file("before.txt"))


if __name__ == "__main__":
    unittest.main()
