"""An installation (cmake --install): reelregs and reelcmd in PREFIX/bin,
reelregs-interchange in PREFIX/libexec/reelregs, where reelregs finds it to do
the work of export and import. The full-screen program loads neither libical
(nor the ICU it brings), expat nor liblzma."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BIN_DIR, Session, bin_path, crlf
from interchange_support import SHOWINGS, InterchangeTest, run

INTERCHANGE_LIBRARIES = ("libical", "libicu", "libexpat", "liblzma")


def loaded_libraries(pid):
    with open("/proc/%d/maps" % pid) as f:
        return {os.path.basename(line.split()[-1]) for line in f if "/" in line}


class Installation(InterchangeTest):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="reel-install-")
        r = subprocess.run(["cmake", "--install", BIN_DIR, "--prefix", cls.prefix],
                           capture_output=True)
        if r.returncode != 0:
            raise RuntimeError("cmake --install failed: %s" % r.stderr.decode())
        cls.reelregs = os.path.join(cls.prefix, "bin", "reelregs")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, True)

    def test_export_and_import_work_from_the_installation(self):
        self.assertTrue(os.access(os.path.join(self.prefix, "libexec", "reelregs",
                                               "reelregs-interchange"), os.X_OK))
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "bin", "reelregs-interchange")))
        lines = [b"1224 800pm145HBOTom, Jerry; and \\ back", b"12241130pm130HBOAcross midnight",
                 b"12251200pm130SHONoon movie"]
        self.put("SCHEDULE.DAT", crlf(lines))
        for program in (self.reelregs, bin_path("reelregs")):
            with self.subTest(program=program):
                r = run(["export", "--format", "xmltv", "-o", "listings.xml"], self.dir,
                        program=program)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                r = run(["-f", "EMPTY.DAT", "import", "--all", "--dry-run", "listings.xml"],
                        self.dir, program=program)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(sorted(r.stdout.split(b"\n")[:-1]), sorted(lines))
        # The help and the checks of the command line are reelregs' own.
        r = run(["export", "--format", "pdf"], self.dir, program=self.reelregs)
        self.assertEqual((r.returncode, r.stderr.decode()),
                         (2, "reelregs: --format pdf: not ics, xmltv or vdir\n"
                             "reelregs: try 'reelregs help export' for more information\n"))

    def test_the_full_screen_program_loads_no_interchange_library(self):
        for program in (self.reelregs, bin_path("reelregs")):
            with self.subTest(program=program), Session(program=program) as s:
                s.wait_text("Press <ANY KEY> to continue...")
                loaded = loaded_libraries(s.proc.pid)
                self.assertIn("libc.so.6", loaded)
                self.assertEqual([name for name in loaded if name.startswith(INTERCHANGE_LIBRARIES)],
                                 [])

    def test_without_its_helper_program_export_says_so_and_writes_nothing(self):
        lone = os.path.join(self.dir, "bin")
        os.mkdir(lone)
        shutil.copy(self.reelregs, lone)
        self.put("SCHEDULE.DAT", crlf([SHOWINGS[0][0]]))
        r = run(["export", "--format", "ics", "-o", "out.ics"], self.dir,
                program=os.path.join(lone, "reelregs"))
        self.assertEqual((r.returncode, r.stdout, r.stderr.decode()),
                         (2, b"", "reelregs: export: needs reelregs-interchange, which is neither "
                                  "beside this program nor in ../libexec/reelregs from it\n"))
        self.assertFalse(os.path.exists(self.path("out.ics")))
        # The tools that need no helper work all the same.
        r = run(["check"], self.dir, program=os.path.join(lone, "reelregs"))
        self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    unittest.main()
