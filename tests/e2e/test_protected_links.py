"""The kernel's link protection holds for every writer: with
fs.protected_symlinks on, a link that another user put in a sticky
world-writable directory is not followed, to root neither. The report, the
export, the import and reelcmd's ">" open the names they are given and let
the system follow the links, so they are refused as `cat` is, and the files
the links point to stay as they were. With the setting off (0), the writers
apply the kernel's rule themselves, with the same answers.

Root only: the setting is changed for the test and put back after it."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import crlf, run_interpreter
from harness import names
from interchange_support import listings, run

NOBODY = 65534
SETTING = "/proc/sys/fs/protected_symlinks"
SECRET = b"only root reads this\r\n"


class ProtectedLinks(unittest.TestCase):
    SETTING_VALUE = "1"  # the kernel refuses the links

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root: the protection is about root following another user's link")
        try:
            with open(SETTING) as f:
                old = f.read().strip()
            with open(SETTING, "w") as f:
                f.write(self.SETTING_VALUE)
        except OSError as e:
            self.skipTest("%s cannot be set here: %s" % (SETTING, e))
        self.addCleanup(self.put_back, old)
        self.vault = tempfile.mkdtemp(prefix="reel-vault-")
        self.addCleanup(shutil.rmtree, self.vault, True)
        os.chmod(self.vault, 0o700)
        self.shared = tempfile.mkdtemp(prefix="reel-sticky-")
        self.addCleanup(shutil.rmtree, self.shared, True)
        os.chmod(self.shared, 0o1777)

    @staticmethod
    def put_back(old):
        with open(SETTING, "w") as f:
            f.write(old)

    def planted(self, name):
        """A file only root may read, and another user's link to it under
        `name` in the sticky directory."""
        secret = os.path.join(tempfile.mkdtemp(dir=self.vault), name + ".secret")
        with open(secret, "wb") as f:
            f.write(SECRET)
        os.chmod(secret, 0o600)
        link = os.path.join(self.shared, name)
        os.symlink(secret, link)
        os.lchown(link, NOBODY, NOBODY)
        # The kernel's own answer to a plain reader.
        if self.SETTING_VALUE != "0" and subprocess.run(["cat", link], capture_output=True).returncode == 0:
            self.skipTest("this kernel follows the planted link despite %s" % SETTING)
        return secret

    def assert_untouched(self, secret):
        with open(secret, "rb") as f:
            self.assertEqual(f.read(), SECRET)
        self.assertEqual(names(os.path.dirname(secret)), [os.path.basename(secret)])

    def test_writers_refuse_another_users_link_as_the_kernel_does(self):
        schedule = os.path.join(self.shared, "SCHEDULE.DAT")
        with open(schedule, "wb") as f:
            f.write(crlf([b"1226 815pm145HBOCasablanca"]))
        cases = [
            ("report -o", lambda: run(["report", "-o", "out.txt"], self.shared)),
            ("export -o", lambda: run(["export", "--format", "ics", "-o", "out.txt"], self.shared)),
            ("reelcmd >", lambda: run_interpreter("TYPE SCHEDULE.DAT >out.txt", self.shared)),
        ]
        for name, action in cases:
            with self.subTest(writer=name):
                secret = self.planted("out.txt")
                link = os.path.join(self.shared, "out.txt")
                try:
                    done = action()
                    self.assertNotEqual(done.returncode, 0, done.stderr)
                    self.assertIn(b"Permission denied" if name != "reelcmd >" else b"Path/File access error",
                                  done.stderr)
                    self.assert_untouched(secret)
                    self.assertTrue(os.path.islink(link))
                finally:
                    os.unlink(link)

    def test_import_does_not_append_through_another_users_link(self):
        secret = self.planted("SCHEDULE.DAT")
        with open(os.path.join(self.shared, "listings.xml"), "wb") as f:
            f.write(listings([("20261226201500 +0100", "20261226220000 +0100", "hbo.example.com",
                               "Casablanca", "Movie")]))
        done = run(["import", "listings.xml"], self.shared)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertIn(b"SCHEDULE.DAT: Permission denied", done.stderr)
        self.assert_untouched(secret)


class UnprotectedLinks(ProtectedLinks):
    """The same links and writers with the kernel's protection off: the
    kernel follows the link for `cat`, the writers do not."""
    SETTING_VALUE = "0"


if __name__ == "__main__":
    unittest.main()
