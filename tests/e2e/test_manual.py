"""The manual page against the sources: every environment variable that a
program of the project reads has its entry in the ENVIRONMENT section of
reelregs(1)."""

import os
import re
import unittest

from harness import SOURCE_DIR

# What is no program of the package: the tests, the benchmarks, the fuzz
# targets and the build directories.
NOT_PROGRAMS = ("tests", "bench", "fuzz")


def variables_read():
    names = set()
    for top in os.listdir(SOURCE_DIR):
        path = os.path.join(SOURCE_DIR, top)
        if not os.path.isdir(path) or top.startswith((".", "build")) or top in NOT_PROGRAMS:
            continue
        for directory, _, files in os.walk(path):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(directory, name), encoding="utf-8") as f:
                        names.update(re.findall(r'getenv\("([A-Z_]+)"\)', f.read()))
    return names


class ManualTest(unittest.TestCase):
    def test_every_variable_the_programs_read_is_in_the_environment_section(self):
        with open(os.path.join(SOURCE_DIR, "docs", "reelregs.1"), encoding="utf-8") as f:
            page = f.read()
        section = re.search(r"^\.SH ENVIRONMENT\n(.*?)^\.SH ", page, re.M | re.S).group(1)
        named = set(re.findall(r"^\.BR? (.*)$", section, re.M))
        documented = {word for line in named for word in re.findall(r"\b[A-Z][A-Z_]+\b", line)}
        read = variables_read()
        self.assertIn("COMSPEC", read)  # the scan finds them
        self.assertEqual(sorted(read - documented), [])


if __name__ == "__main__":
    unittest.main()
