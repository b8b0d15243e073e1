"""Start-up, the main menu and the quit confirmation on a real terminal."""

import os
import shutil
import signal
import tempfile
import time
import unittest

from harness import BANNER, BANNER_COLUMNS, Session, bin_path, start_at_main_menu, F1, UP, CTRL_UP, ESC


class MainMenuTest(unittest.TestCase):
    def test_introduction_menu_beep_and_quit(self):
        with Session() as s:
            s.wait_text("Press <ANY KEY> to continue...", row=24)
            # The introduction written by TYPE stays under the prompt.
            self.assertIn("R E E L   R E G I S T E R", s.screen_text())
            self.assertEqual(s.text(24).index("Press <ANY KEY>"), 24)
            s.send("x")
            s.wait_text("Press the Key of your Selection", row=24)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(3)[BANNER_COLUMNS], BANNER)
            self.assertEqual(s.cell(3, 31), ("R", 15, 1))
            self.assertEqual(s.cell(2, 29), ("\u2552", 9, 1))
            self.assertEqual(s.cell(3, 52), ("\u2591", 1, 0))
            self.assertEqual(s.cell(13, 33), ("P", 14, 1))
            self.assertEqual(s.cell(13, 34), ("u", 15, 1))
            self.assertEqual(s.cell(24, 24), ("P", 8, 0))
            # Black is sent as black, not left to the terminal's default.
            self.assertEqual(s.cell(20, 5)[0::2], (" ", 0))

            before = s.bells
            s.send("7")
            s.wait_quiet(0.2)
            self.assertEqual(s.bells, before + 1)
            self.assertEqual(s.text(8)[35:44], "MAIN MENU")

            s.send("q")
            s.wait_text("Are you sure?")
            self.assertEqual(s.cell(13, 39), ("Y", 14, 4))
            s.send("N")
            s.wait_text("MAIN MENU")
            s.send("Q")
            s.wait_text("Are you sure?")
            s.send("Y")
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.restored())

    def test_introduction_in_light_grey_on_black(self):
        with Session() as s:
            s.wait_text("Press <ANY KEY> to continue...", row=24)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(2).index("R E E L"), 25)
            self.assertEqual(s.cell(2, 26), ("R", 7, 0))
            self.assertEqual(s.cell(2, 27)[1:], (7, 0))

    def test_keys_typed_during_the_introduction_wait_unechoed(self):
        work = tempfile.mkdtemp(prefix="reel-slow-")
        slow = os.path.join(work, "slow-interpreter")
        with open(slow, "w") as f:
            f.write("#!/bin/sh\nsleep 0.5\nexec '%s' \"$@\"\n" % bin_path("reelcmd"))
        os.chmod(slow, 0o755)
        try:
            with Session(env={"COMSPEC": slow}) as s:
                time.sleep(0.1)
                s.send(b"x" + UP)  # typed while the introduction is on its way
                # Both keys are kept: x ends the introduction's wait, Up beeps
                # at the main menu; neither lands on the screen as echo.
                s.wait_text("Press the Key of your Selection", row=24)
                s.wait_quiet(0.2)
                self.assertEqual(s.bells, 1)
                self.assertNotIn(b"^[", bytes(s.raw))
                self.assertNotIn(b"x\x1b", bytes(s.raw))
                s.send("qy")
                self.assertEqual(s.wait_exit(), 0)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_escape_sequences_never_act_as_letters(self):
        with start_at_main_menu() as s:
            before = s.bells
            # ESC O P (F1) is not "P"; ESC [ 1 ; 5 A is not "A"; Alt+M is not
            # "M"; a lone Escape beeps too.
            s.send_keys(F1, CTRL_UP, UP, b"\x1bm", ESC)
            s.wait_quiet(0.3)
            self.assertEqual(s.bells, before + 5)
            self.assertEqual(s.text(8)[35:44], "MAIN MENU")
            s.send("qy")
            self.assertEqual(s.wait_exit(), 0)

    def test_missing_introduction_still_reaches_the_prompt(self):
        with Session(intro=False) as s:
            s.wait_text("Press <ANY KEY> to continue...", row=24)
            s.send(" ")
            s.wait_text("MAIN MENU")
            s.send("qy")
            self.assertEqual(s.wait_exit(), 0)

    def test_hangup_and_terminate_give_the_terminal_back(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with start_at_main_menu() as s:
                s.signal(sig)
                status = s.wait_exit()
                self.assertEqual(status, -sig)
                self.assertTrue(s.restored(), sig)

    def test_small_terminal_is_refused(self):
        with Session(cols=79, rows=25) as s:
            status = s.wait_exit()
            self.assertEqual(status, 1)
            self.assertIn("80", s.screen_text())
            self.assertNotIn("MAIN MENU", s.screen_text())

    def test_missing_interpreter_ends_with_the_fatal_report(self):
        with Session(env={"COMSPEC": "/nonexistent/reelcmd"}) as s:
            s.wait_text("Hit any key to return to system")
            self.assertIn("Illegal function call in line No line number in module REELREGS at address ",
                          s.screen_text())
            s.wait_key_question()
            s.send("x")
            self.assertEqual(s.wait_exit(), 1)  # a failure, told from a quit
            self.assertTrue(s.restored())


if __name__ == "__main__":
    unittest.main()
