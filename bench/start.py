"""The start of the full-screen program in a real pseudo-terminal (80x25):
the time from starting `reelregs` with no arguments to its introduction
screen drawn (the "Press <ANY KEY> to continue..." line on the terminal) and
its peak memory (VmHWM) at that moment, against `cat` of the introduction
text to the same kind of terminal (a process that only writes a file), in
interleaved rounds: median and range of the time, the largest peak. The runs
and rounds are type_more.py's: the same terminal, the same clock.

    start.py REELREGS INTRO [ROUNDS] [OLD_REELREGS]

OLD_REELREGS, when given, is a reelregs of an earlier build to run alongside.
"""

import os
import shutil
import sys
import tempfile

from type_more import interleaved


def main():
    reelregs, intro = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    old = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    work = tempfile.mkdtemp(prefix="reel-start-")
    try:
        shutil.copy(intro, os.path.join(work, "REELREGS.SCR"))
        # The introduction, then any key, then Q and Y at the main menu.
        quit_keys = b" qy"
        with open(intro, "rb") as f:
            text = f.read()
        # cat has written all when its last bytes are there (the terminal
        # turns LF into CR LF: the last line's end is left out).
        contenders = [("reelregs", [reelregs], b"Press <ANY KEY> to continue...", quit_keys),
                      ("cat REELREGS.SCR", ["cat", "REELREGS.SCR"], text.rstrip()[-16:], b"")]
        if old:
            contenders.append(("reelregs (before)", [old], b"Press <ANY KEY> to continue...",
                               quit_keys))
        interleaved(contenders, rounds, work, "to the screen", digits=2)
    finally:
        shutil.rmtree(work, True)


if __name__ == "__main__":
    main()
