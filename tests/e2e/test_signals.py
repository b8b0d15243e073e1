"""Signals and the terminal: SIGTERM and SIGHUP at every screen give the
terminal back (modes, cursor, autowrap, alternate screen, colours) and leave
the files whole, commands started by the program included; SIGKILL of a
running reelcmd leaves the program going; SIGTSTP and SIGCONT suspend and
resume with the screen painted again. The fatal error report's key wait
gives the terminal back as well."""

import os
import re
import shutil
import signal
import tempfile
import termios
import time
import unittest

from harness import (BANNER, BANNER_COLUMNS, TITLE_PROMPT, Session, children, crlf, gone,
                     process_state, send_and_confirm, snapshot, start_at_main_menu, start_purge,
                     wait_until)

TODAY = "2026-06-15"
SELECT = "Press the Key of your Selection"
VIEW_PROMPT = "Press Any Key to Continue ... "

# Long enough for the pager to stop after its first screenful.
SCHEDULE = b"".join(b"06%02d 830pm130HBOMOVIE NUMBER %02d\r\n" % (n % 28 + 1, n) for n in range(40))
SGR = re.compile(rb"\x1b\[[0-9;]*m")


def in_raw_mode(s):
    lflag = termios.tcgetattr(s.slave)[3]
    return not lflag & (termios.ICANON | termios.ECHO)


# How to reach each screen from the main menu, and the text that shows it is up.
SCREENS = [
    ("main menu", "", SELECT),
    ("quit confirmation", "q", "QUIT TO MS-DOS"),
    ("purge confirmation", "p", "PURGE SCHEDULE"),
    ("modify-schedule menu", "m", "MODIFY SCHEDULE"),
    ("sort screen", "ms", "SORT SCHEDULE DATA"),
    ("change movie month", "mc", "CHANGE MOVIE MONTH"),
    ("entry form, in a field", "maHALF TYP", "HALF TYP"),
    ("output screen", "o", "Select Output Device or Quit for Main Menu"),
    ("report file name, in a field", "ofREP", "REP"),
    ("report continue prompt", "os", "Press <RETURN> to Continue ..."),
    ("raw-file view, pager waiting", "mt", "-- More --"),
    ("raw-file edit, editor running", "me", "EDITOR RUNNING"),
]


class Signals(unittest.TestCase):
    def setUp(self):
        # An editor that shows it is up and waits; its pid tells whether it outlives the program.
        self.tools = tempfile.mkdtemp(prefix="reel-signals-")
        self.addCleanup(shutil.rmtree, self.tools, True)
        self.editor_pid = os.path.join(self.tools, "editor.pid")
        editor = os.path.join(self.tools, "editor")
        with open(editor, "w") as f:
            f.write("#!/bin/sh\necho $$ > '%s'\necho EDITOR RUNNING\nexec sleep 30\n" % self.editor_pid)
        os.chmod(editor, 0o755)
        self.env = {"VISUAL": editor}

    def assert_terminal_back(self, s):
        self.assertTrue(s.restored())
        with s.lock:
            raw = bytes(s.raw)
        colours = SGR.findall(raw)
        self.assertIn(colours[-1], (b"\x1b[0m", b"\x1b[m"))

    def test_ending_signals_at_every_screen(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            for name, keys, shown in SCREENS:
                with self.subTest(signal=sig.name, screen=name):
                    if os.path.exists(self.editor_pid):
                        os.unlink(self.editor_pid)
                    with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, date=TODAY,
                                            env=self.env) as s:
                        s.send(keys)
                        s.wait_text(shown)
                        s.wait_quiet(0.1)
                        before = snapshot(s.dir)
                        helpers = children(s.proc.pid)
                        if os.path.exists(self.editor_pid):
                            with open(self.editor_pid) as f:
                                helpers.append(int(f.read()))
                        s.signal(sig)
                        self.assertEqual(s.wait_exit(), -sig)
                        self.assert_terminal_back(s)
                        self.assertEqual(snapshot(s.dir), before)
                        # Nothing the program started stays behind on the terminal.
                        for pid in helpers:
                            wait_until(lambda: gone(pid), "the end of process %d" % pid)

    def test_killed_pager_leaves_the_program_going(self):
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, date=TODAY) as s:
            s.send("mt")
            s.wait_text("-- More --")
            (child,) = children(s.proc.pid)
            os.kill(child, signal.SIGKILL)
            s.wait_text(VIEW_PROMPT, row=24)
            wait_until(lambda: in_raw_mode(s), "the program's own modes")
            s.send("x")
            s.wait_text("MODIFY SCHEDULE")
            s.wait_text(SELECT, row=24)
            before = s.bells
            s.send("7")
            wait_until(lambda: s.bells == before + 1, "a beep")
            s.send("q")
            s.wait_text(BANNER)
            s.send("qy")
            self.assertEqual(s.wait_exit(), 0)
            self.assert_terminal_back(s)
            self.assertEqual(s.read_file("SCHEDULE.DAT"), SCHEDULE)


    def test_ending_signal_during_a_purge_leaves_the_schedule_in_place(self):
        lines = [b"06%02d 830pm130HBOMOVIE %06d" % (n % 28 + 1, n) for n in range(400_000)]
        original = crlf(lines)
        kept = crlf([line for line in lines if line[:4] >= b"0615"])
        with start_at_main_menu(files={"SCHEDULE.DAT": original}, date=TODAY) as s:
            start_purge(s)
            # OLD.DAT exists from the rename until the purge is over.
            deadline = time.monotonic() + 20
            while not s.has_file("OLD.DAT") and time.monotonic() < deadline:
                time.sleep(0.0005)
            s.signal(signal.SIGTERM)
            s.wait_exit()
            self.assertTrue(s.restored())
            self.assertTrue(s.has_file("SCHEDULE.DAT"), "SCHEDULE.DAT is missing after the signal")
            self.assertIn(s.read_file("SCHEDULE.DAT"), (original, kept))

    def fatal_report_waiting(self):
        s = Session(env={"COMSPEC": os.path.join(self.tools, "no-interpreter")})
        s.wait_text("Hit any key to return to system")
        s.wait_key_question()
        return s


    def test_ctrl_c_is_a_key_at_the_fatal_report(self):
        with self.fatal_report_waiting() as s:
            s.send(b"\x03")
            self.assertEqual(s.wait_exit(), 1)
            self.assertTrue(s.restored())


    def test_ending_signals_at_the_fatal_report(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                with self.fatal_report_waiting() as s:
                    s.signal(sig)
                    s.wait_exit()
                    self.assertTrue(s.restored())

    def stop_and_continue(self, s, shown):
        """SIGTSTP: stopped with the terminal given back. SIGCONT: the screen
        painted again from nothing, the program's modes back."""
        s.signal(signal.SIGTSTP)
        wait_until(lambda: process_state(s.proc.pid) == "T", "the stop")
        # The restore may still be on its way to the reader.
        wait_until(s.restored, "the terminal given back while stopped")
        self.assertEqual(process_state(s.proc.pid), "T")
        with s.lock:
            s.screen.reset()
        s.signal(signal.SIGCONT)
        s.wait_text(shown)
        wait_until(lambda: in_raw_mode(s), "the program's own modes")
        self.assertNotEqual(process_state(s.proc.pid), "T")

    def test_stop_and_continue_at_the_main_menu(self):
        with start_at_main_menu(date=TODAY) as s:
            self.stop_and_continue(s, SELECT)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(3)[BANNER_COLUMNS], BANNER)
            self.assertEqual(s.cell(13, 33), ("P", 14, 1))
            self.assertEqual(s.text(16)[32:47], "Quit to MS-DOS ")
            s.send("q")
            s.wait_text("Are you sure?")
            s.send("n")
            s.wait_text(SELECT, row=24)
            s.send("qy")
            self.assertEqual(s.wait_exit(), 0)
            self.assert_terminal_back(s)

    def test_stop_and_continue_in_a_field(self):
        with start_at_main_menu(date=TODAY) as s:
            s.send("ma")
            s.wait_text(TITLE_PROMPT, row=24)
            s.send("HALF")
            s.wait_text("HALF", row=10)
            self.stop_and_continue(s, TITLE_PROMPT)
            s.wait_text("TITLE ----> HALF", row=10)
            s.wait_text("MONTH ----> June", row=8)
            # The field goes on where it was.
            s.send(" DONE\r")
            s.wait_text("Enter the Playing Time", row=24)
            self.assertEqual(s.text(10)[27:36], "HALF DONE")
            send_and_confirm(s, "130hbo5\r8\r3\rp")
            self.assertEqual(s.read_file("SCHEDULE.DAT"), b"0605 830pm130HBOHALF DONE\r\n")
            s.send("nn\r")
            s.wait_text("MODIFY SCHEDULE")
            s.send("qqy")
            self.assertEqual(s.wait_exit(), 0)
            self.assert_terminal_back(s)


if __name__ == "__main__":
    unittest.main()
