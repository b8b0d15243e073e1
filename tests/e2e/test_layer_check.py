"""The layer check of the build: a copy of the project with one include planted
where its layer may not reach fails the configure step, naming the file and
the include; the unchanged copy configures."""

import os
import shutil
import subprocess
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import SOURCE_DIR

# Folders of the tree that are no part of a configure.
SKIPPED = ("build", ".git", "run")


def copy_project(into):
    def ignore(folder, names):
        if os.path.abspath(folder) == SOURCE_DIR:
            return [n for n in names if n.startswith(SKIPPED)]
        return []

    shutil.copytree(SOURCE_DIR, into, ignore=ignore, symlinks=True)


def plant(root, path, line):
    """Adds LINE to the file at PATH (made when missing) after its last include."""
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    text = ""
    if os.path.exists(full):
        with open(full) as f:
            text = f.read()
    lines = text.split("\n")
    last = max((i for i, l in enumerate(lines) if l.startswith("#include")), default=-1)
    lines.insert(last + 1, line)
    text = "\n".join(lines)
    with open(full, "w") as f:
        f.write(text)


def replace(root, path, old, new):
    full = os.path.join(root, path)
    with open(full) as f:
        text = f.read()
    assert old in text, (path, old)
    with open(full, "w") as f:
        f.write(text.replace(old, new, 1))


def configure(root):
    return subprocess.run(
        ["cmake", "-S", root, "-B", os.path.join(root, "build"), "-G", "Ninja", "-DREEL_TESTS=OFF"],
        capture_output=True, text=True, timeout=300)


# (what is planted, how, the words the failure must hold)
CASES = [
    ("a folder include in angle brackets",
     lambda r: plant(r, "model/record.cpp", "#include <console/screen.h>"),
     ["model/record.cpp includes <console/screen.h>"]),
    ("a quoted include by a path relative to the file",
     lambda r: plant(r, "model/record.cpp", '#include "../widgets/frames.h"'),
     ['model/record.cpp includes "../widgets/frames.h"']),
    ("a quoted include without a folder that names no file beside it",
     lambda r: plant(r, "report_writer/schedule_report.cpp", '#include "output_screen.h"'),
     ['report_writer/schedule_report.cpp includes "output_screen.h", which is no file']),
    ("a program's main that reaches a layer it does not use",
     lambda r: plant(r, "programs/reelcmd_main.cpp", '#include "widgets/frames.h"'),
     ['programs/reelcmd_main.cpp includes "widgets/frames.h"']),
    ("a layer that declares a use it does not include",
     lambda r: replace(r, "CMakeLists.txt", "reel_layer(report_writer USES model platform)",
                       "reel_layer(report_writer USES model platform store)"),
     ["report_writer declares that it uses store but includes none of its headers"]),
    ("the full-screen program linking the plan's solver",
     lambda r: (replace(r, "CMakeLists.txt",
                        "reel_program(reelregs MAIN programs/reelregs_main.cpp USES app",
                        "reel_program(reelregs MAIN programs/reelregs_main.cpp USES plan_program app"),
                plant(r, "programs/reelregs_main.cpp", '#include "plan_program/plan_program.h"')),
     ["program_reelregs must not use plan"]),
    ("a source in a folder of no layer",
     lambda r: plant(r, "loose/stray.cpp", "int stray() { return 0; }"),
     ["belong to no layer and no program", "loose/stray.cpp"]),
]


class LayerCheck(unittest.TestCase):
    def run_case(self, case):
        name, change, words = case
        with tempfile.TemporaryDirectory() as temp:
            root = os.path.join(temp, "project")
            copy_project(root)
            if change:
                change(root)
            return name, words, configure(root)

    def test_planted_includes_fail_the_configure_step(self):
        with ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(self.run_case, [("unchanged", None, [])] + CASES))
        for name, words, done in results:
            with self.subTest(name):
                if not words:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    continue
                self.assertNotEqual(done.returncode, 0, "configured with " + name)
                # CMake folds long lines of a message.
                for word in words:
                    self.assertIn(word, " ".join(done.stderr.split()))


if __name__ == "__main__":
    unittest.main()
