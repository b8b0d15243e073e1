"""A schedule that is not a regular file (a fifo, a device through a link, a
socket) is refused before anything is read or written, and nothing hangs."""

import os
import shutil
import socket
import tempfile
import unittest

from harness import expect_fatal, start_at_main_menu
from harness import names
from schedule_support import ACTIONS, TODAY


def bound_socket(test):
    """Makes a listening Unix socket at a path, closed with the test."""
    def make(path):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        test.addCleanup(sock.close)
        sock.bind(path)
    return make


class NotARegularFile(unittest.TestCase):
    def workdir(self):
        d = tempfile.mkdtemp(prefix="reel-sched-")
        self.addCleanup(shutil.rmtree, d, True)
        return d

    def test_fifo_or_device_is_refused_and_nothing_hangs(self):
        kinds = [("fifo", lambda path: os.mkfifo(path)),
                 ("device through a link", lambda path: os.symlink("/dev/zero", path)),
                 ("socket", bound_socket(self))]
        for kind, make in kinds:
            for name, action in ACTIONS:
                with self.subTest(schedule=kind, action=name):
                    d = self.workdir()
                    path = os.path.join(d, "SCHEDULE.DAT")
                    make(path)
                    with start_at_main_menu(workdir=d, date=TODAY) as s:
                        action(s)
                        expect_fatal(self, s, "Path/File access error")
                    # Nothing renamed or made beside it.
                    self.assertEqual(names(d), ["REELREGS.SCR", "SCHEDULE.DAT"])
                    self.assertFalse(os.path.isfile(path))


if __name__ == "__main__":
    unittest.main()
