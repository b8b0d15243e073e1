"""The Debian package: `cpack -G DEB` in the build directory, its contents and
dependencies as dpkg-deb shows them, lintian's verdict, and the programs run
from a scratch root it is unpacked into."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import BIN_DIR, SOURCE_DIR, crlf

EXPECTED_FILES = [
    "./usr/bin/reelregs",
    "./usr/bin/reelcmd",
    "./usr/libexec/reelregs/reelregs-interchange",
    "./usr/share/man/man1/reelregs.1.gz",
    "./usr/share/man/man1/reelcmd.1.gz",
    "./usr/share/bash-completion/completions/reelregs",
    "./usr/share/zsh/vendor-completions/_reelregs",
    "./usr/share/fish/vendor_completions.d/reelregs.fish",
    "./usr/share/doc/reelregs/README.md",
    "./usr/share/doc/reelregs/copyright",
    "./usr/share/doc/reelregs/changelog.gz",
    "./usr/share/reelregs/REELREGS.SCR",
]


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"project\(reelregs VERSION (\S+)", f.read()).group(1)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="reel-package-")
        p = subprocess.run(["cpack", "-G", "DEB", "-B", cls.work], cwd=BIN_DIR, capture_output=True, text=True,
                           timeout=600)
        if p.returncode != 0:
            raise AssertionError("cpack failed:\n" + p.stdout + p.stderr)
        debs = [f for f in os.listdir(cls.work) if f.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError("cpack made %r" % debs)
        cls.deb = os.path.join(cls.work, debs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_contents_and_dependencies(self):
        self.assertEqual(self.field("Package"), "reelregs")
        self.assertEqual(self.field("Version"), project_version())
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], capture_output=True, text=True, check=True).stdout
        entries = {line.split()[-1]: line.split()[0] for line in listing.splitlines()}
        for name in EXPECTED_FILES:
            self.assertIn(name, entries)
        for name in EXPECTED_FILES[:3]:
            self.assertEqual(entries[name], "-rwxr-xr-x", name)
        # Nothing but the prefix /usr.
        self.assertEqual({n for n in entries if not n.startswith("./usr/")}, set())
        # The dependencies are the shared libraries the programs link, found by dpkg-shlibdeps.
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for library in ("libc6", "libstdc++6", "libical3", "libexpat1", "libtinfo6", "libvterm0"):
            self.assertIn(library, depends)

    def test_lintian_finds_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("needs lintian")
        p = subprocess.run(["lintian", "--tag-display-limit", "0", self.deb], capture_output=True, text=True,
                           timeout=600)
        errors = [l for l in (p.stdout + p.stderr).splitlines() if l.startswith("E: ")]
        self.assertEqual(errors, [])

    def test_the_programs_run_from_a_scratch_root(self):
        root = os.path.join(self.work, "root")
        subprocess.run(["dpkg", "-x", self.deb, root], check=True)
        usr = os.path.join(root, "usr")
        env = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat", PAGER="cat")
        p = subprocess.run([os.path.join(usr, "bin", "reelregs"), "--version"], capture_output=True, text=True,
                           env=env, timeout=60)
        self.assertEqual((p.returncode, p.stdout, p.stderr), (0, "reelregs %s\n" % project_version(), ""))
        p = subprocess.run([os.path.join(usr, "bin", "reelcmd"), "--help"], capture_output=True, text=True,
                           env=env, timeout=60)
        self.assertEqual(p.returncode, 0)
        self.assertTrue(p.stdout.startswith("Usage: reelcmd /C"))
        # The export runs the helper the package puts in libexec beside bin.
        d = os.path.join(self.work, "schedule")
        os.mkdir(d)
        with open(os.path.join(d, "SCHEDULE.DAT"), "wb") as f:
            f.write(crlf([b"1224 800pm215HBONight Harbor"]))
        p = subprocess.run([os.path.join(usr, "bin", "reelregs"), "export", "--format", "ics"], cwd=d,
                           capture_output=True, text=True, env=env, timeout=60)
        self.assertEqual((p.returncode, p.stderr), (0, ""))
        self.assertIn("SUMMARY:Night Harbor", p.stdout)
        # The manual pages as man shows them, from the package's files and by name.
        for page, title in (("reelregs.1.gz", "REELREGS(1)"), ("reelcmd.1.gz", "REELCMD(1)")):
            with self.subTest(page=page):
                p = subprocess.run(["man", "-l", os.path.join(usr, "share", "man", "man1", page)],
                                   capture_output=True, text=True, env=env, timeout=60)
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertTrue(p.stdout.lstrip().startswith(title), p.stdout[:200])
        p = subprocess.run(["man", "-M", os.path.join(usr, "share", "man"), "reelregs"], capture_output=True,
                           text=True, env=env, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn("reelregs next", p.stdout)
        # The introduction text, to copy into a directory of one's own.
        with open(os.path.join(usr, "share", "reelregs", "REELREGS.SCR"), "rb") as a, \
                open(os.path.join(SOURCE_DIR, "REELREGS.SCR"), "rb") as b:
            self.assertEqual(a.read(), b.read())


if __name__ == "__main__":
    unittest.main()
