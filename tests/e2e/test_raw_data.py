"""No data reaches the terminal raw: schedule lines and an introduction text
that hold ESC, CSI, OSC and DCS sequences, C1 bytes, BEL and NUL are shown
through the report on the screen, the raw-file view (TYPE | MORE) and start-up
(TYPE REELREGS.SCR), and typed into the entry form; the bytes written to the
terminal never carry those sequences: the glyphs show instead."""

import unittest

from harness import TITLE_PROMPT, Session, crlf, send_and_confirm, start_at_main_menu

TODAY = "2026-06-15"

# Each hostile sequence is followed by a word of its own, so that the raw
# sequence can be looked for in the output exactly as the data holds it.
CHANNEL = b"\x1b[H"
LINES = [
    b"0615 830pm130" + CHANNEL + b"T1 \x1b]0;pwned\x07 \x1b[2Jclr",
    b"0615 900pm200HBOT2 \x1b[31mred \x9b6nqry",
    b"0616 700pm100\x9b2JT3 \x1bPqdcs\x1b\\ \x00nul \x07bel",
]
# Line ends and rubouts inside a title: only the report shows them as glyphs
# (the pager moves the cursor for CR and BS, as a pager does).
LAST = b"0617 700pm100HBOT4 \rcr \x08bs \x7fdel"
SCHEDULE = crlf(LINES + [LAST])

PAYLOADS = [b"\x1b]0;pwned\x07", b"\x1b[2Jclr", b"\x1b[31mred", b"\x9b6nqry",
            b"\x1bPqdcs\x1b\\", b"\x00nul", b"\x07bel", CHANNEL + b"T1", b"\x9b2J"]
GLYPHS = ["\u2190]0;pwned\u2022", "\u2190[2Jclr", "\u2190[31mred", "\u00a26nqry",
          "\u2190Pqdcs\u2190\\", " nul", "\u2022bel", "\u00a22J"]
LAST_GLYPHS = ["\u266acr", "\u25d8bs", "\u2302del"]


class RawData(unittest.TestCase):
    def assert_clean(self, s, since=0):
        """The output from offset `since` on carries none of the data's
        sequences, no OSC or DCS at all, no NUL, and is valid UTF-8 (so no
        C1 byte stands alone)."""
        with s.lock:
            out = bytes(s.raw[since:])
        for payload in PAYLOADS:
            self.assertNotIn(payload, out)
        self.assertNotIn(b"\x1b]", out)
        self.assertNotIn(b"\x1bP", out)
        self.assertNotIn(b"\x00", out)
        out.decode("utf-8")  # raises on a lone C1 byte

    def assert_shown(self, s, texts):
        shown = s.screen_text()
        for text in texts:
            self.assertIn(text, shown)

    def test_report_on_the_screen(self):
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, date=TODAY) as s:
            since, bells = s.bytes_written(), s.bells
            s.send("os")
            s.wait_text("Press <RETURN> to Continue ...")
            s.wait_quiet(0.2)
            # The first title has scrolled away by now; the raw-file view shows it.
            self.assert_shown(s, GLYPHS[2:] + LAST_GLYPHS + ["Channel ---> \u2190[H"])
            self.assertEqual(s.bells, bells)
            self.assert_clean(s, since)
            s.send("\rqqy")
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.restored())
        # The report in a file keeps the bytes as they are: a file is no terminal.
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, date=TODAY) as s:
            s.send("o")
            s.wait_text("Select Output Device or Quit for Main Menu", row=24)
            s.send("f")
            s.wait_text("Enter Filename", row=24)
            s.send("R.TXT\r")
            s.wait_text("Select Output Device or Quit for Main Menu", row=24)
            s.wait_quiet(0.2)
            report = s.read_file("R.TXT")
            for line in LINES:
                self.assertIn(b"Title -----> " + line[16:] + b"\r\n", report)
            self.assert_clean(s)

    def test_raw_file_view(self):
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, date=TODAY) as s:
            s.send("m")
            s.wait_text("MODIFY SCHEDULE")
            since, bells = s.bytes_written(), s.bells
            s.send("t")
            s.wait_text("Press Any Key to Continue ... ", row=24)
            s.wait_quiet(0.2)
            self.assert_shown(s, GLYPHS + ["0615 830pm130\u2190[HT1"])
            self.assertEqual(s.bells, bells)
            self.assert_clean(s, since)
            s.send(" ")
            s.wait_text("MODIFY SCHEDULE")
            s.send("qqy")
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.restored())

    def test_introduction_text(self):
        intro = b"Welcome\r\n" + SCHEDULE.replace(b"\r", b"")
        with Session(files={"REELREGS.SCR": intro}) as s:
            s.wait_text("Press <ANY KEY> to continue...", row=24)
            s.wait_quiet(0.2)
            self.assert_shown(s, GLYPHS)
            self.assertEqual(s.bells, 0)
            self.assert_clean(s)
            s.send(" ")
            s.wait_text("MAIN MENU")
            s.send("qy")
            self.assertEqual(s.wait_exit(), 0)

    def test_entry_form_typed_bytes_and_kept_values(self):
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE}, date=TODAY) as s:
            s.send("m")
            s.wait_text("MODIFY SCHEDULE")
            s.send("a")
            s.wait_text(TITLE_PROMPT, row=24)
            since = s.bytes_written()
            # Control bytes and sequences typed at the keyboard: refused or
            # taken as keys, never echoed.
            s.send(b"T5 \x1b[2Jclr \x9b6nqry \x00nul \x07bel \x1b]0;pwned\x07 end\r")
            s.wait_text("Enter the Playing Time", row=24)
            s.send(b"130")
            s.wait_text("Enter Channel.", row=24)
            s.send(b"\x07\x1b[Hab\r")
            s.wait_text("What Day", row=24)
            send_and_confirm(s, "5\r8\r3\rp")
            s.send("n")
            s.wait_text("Same movie on another Channel? (Y/N) ", row=18)
            # The kept title and channel are written again.
            s.send("y")
            s.wait_text("Enter Channel.", row=24)
            send_and_confirm(s, "\r\r\r\r\r")
            self.assert_clean(s, since)
            added = s.read_file("SCHEDULE.DAT")[len(SCHEDULE):]
            lines = added.split(b"\r\n")
            self.assertEqual(len(lines), 3, added)
            self.assertEqual(lines[2], b"")
            # Only printable characters reach the file; the second record
            # keeps all but the start minutes, which are never kept.
            for line in lines[:2]:
                self.assertTrue(all(32 <= b < 127 for b in line), line)
                self.assertIn(b"130AB T5 ", line)
            self.assertTrue(lines[0].startswith(b"0605 830pm"), lines[0])
            self.assertEqual(lines[1], lines[0].replace(b" 830pm", b" 800pm"))
            s.send("nn\r")
            s.wait_text("MODIFY SCHEDULE")
            s.send("qqy")
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.restored())


if __name__ == "__main__":
    unittest.main()
