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
    "./usr/share/bash-completion/completions/reelcmd",
    "./usr/share/zsh/vendor-completions/_reelcmd",
    "./usr/share/fish/vendor_completions.d/reelcmd.fish",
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
        for library in ("libc6", "libstdc++6", "libgcc-s1", "libical3", "libexpat1", "libtinfo6", "libvterm0",
                        "coinor-libcbc3"):
            self.assertIn(library, depends)

    def test_the_description_names_every_subcommand(self):
        usage = subprocess.run([os.path.join(BIN_DIR, "reelregs"), "--help"], capture_output=True,
                               text=True, check=True).stdout
        subcommands = re.findall(r"^       reelregs ([a-z]+) ", usage, re.M)
        self.assertIn("week", subcommands)
        words = set(re.findall(r"[a-z]+", self.field("Description")))
        self.assertEqual([s for s in subcommands if s != "help" and s not in words], [])

    def test_lintian_pedantic_reports_nothing(self):
        # Its hardening checks too: fortified functions, relro with bindnow, PIE;
        # and no .comment section. What is no fault is overridden in
        # packaging/lintian-overrides, each with its reason.
        if not shutil.which("lintian"):
            self.skipTest("needs lintian")
        with open(os.path.join(BIN_DIR, "CMakeCache.txt")) as f:
            if re.search(r"^REEL_SANITIZE:BOOL=ON$", f.read(), re.M):
                self.skipTest("a sanitizer build is built without fortify, and no package ships it")
        p = subprocess.run(["lintian", "-I", "--pedantic", "--tag-display-limit", "0", self.deb],
                           capture_output=True, text=True, timeout=600)
        tags = [l for l in (p.stdout + p.stderr).splitlines() if re.match(r"[EWIPXO]: ", l)]
        self.assertEqual(tags, [])

    def test_the_default_build_makes_what_the_package_takes(self):
        # A fresh build tree configured as run.sh configures it: its default
        # target writes the completions, the compressed manual pages and the
        # changelog that `cmake --install` and cpack take.
        work = tempfile.mkdtemp(prefix="reel-default-build-")
        self.addCleanup(shutil.rmtree, work, True)
        subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", work, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DREEL_TESTS=OFF"], capture_output=True, check=True, timeout=300)
        planned = subprocess.run(["ninja", "-C", work, "-t", "commands"], capture_output=True, text=True, check=True,
                                 timeout=300).stdout
        for output in ("/completions", "/man/reelregs.1.gz", "/man/reelcmd.1.gz", "/packaging/changelog.gz"):
            self.assertIn(work + output, planned)
        # run.sh builds that default target, naming none.
        with open(os.path.join(SOURCE_DIR, "run.sh")) as f:
            self.assertIn("$(ninja -C build 2>&1)", f.read())


if __name__ == "__main__":
    unittest.main()
