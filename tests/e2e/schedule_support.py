"""What the tests of the schedule file share: the actions of the full-screen
program that read or write it, from the main menu, and a fresh directory per
test."""

import os
import shutil
import tempfile

from harness import add_entry, start_purge, wait_until, MORE_ON_CHANNEL

TODAY = "2026-06-15"


def report_on_screen(s):
    s.send("o")
    s.wait_text("Select Output Device or Quit for Main Menu", row=24)
    s.send("s")


def modify(key):
    def action(s):
        s.send("m")
        s.wait_text("MODIFY SCHEDULE")
        s.send(key)
    return action


def sort(s):
    modify("s")(s)
    s.wait_text("SORT SCHEDULE DATA")
    s.send("n")


def sorted_and_back(s):
    """A normal sort run to its end (the sorted file renamed into place),
    back at the main menu."""
    inode = os.stat(s.path("SCHEDULE.DAT")).st_ino
    sort(s)
    wait_until(lambda: os.stat(s.path("SCHEDULE.DAT")).st_ino != inode, "the sorted file")
    # Typed while the command ends, the keys wait for the sort screen.
    s.send("q")
    s.wait_text("MODIFY SCHEDULE")
    s.send("q")
    s.wait_text("MAIN MENU")


def entered(s):
    add_entry(s)
    s.wait_text(MORE_ON_CHANNEL, row=18)


def purged(s):
    start_purge(s)
    s.wait_text("MAIN MENU")


ACTIONS = [("entry", add_entry), ("purge", start_purge), ("report", report_on_screen),
           ("sort", sort), ("type", modify("t")), ("edit", modify("e"))]


def tempdir(test, prefix):
    d = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, d, True)
    return d
