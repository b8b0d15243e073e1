#!/bin/sh
# Bytes that reach the terminal (read on the pseudo-terminal's master side):
# drawing the main menu after the introduction, one wrong key (a beep) at the
# main menu, and the quit confirmation. Goals: main menu at most 1,100 bytes
# (ncurses 6.4 needs 1,762 for the same cells), a beep exactly 1 byte. The
# main menu once more in the C locale, drawn through the line-drawing set.
# Usage: bench/screen_bytes.sh [BUILD_DIR]   (default: build)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
need_in_build -x reelregs
run_pty_python <<'PY'
import time
from harness import Session


def settle(s, before, timeout=3.0):
    """Waits for output to begin after a key, then for it to stop."""
    deadline = time.monotonic() + timeout
    while s.bytes_written() == before and time.monotonic() < deadline:
        time.sleep(0.01)
    s.wait_quiet(0.3)


with Session() as s:
    s.wait_text("Press <ANY KEY> to continue...")
    s.wait_quiet(0.3)
    start = s.bytes_written()
    s.send(" ")
    s.wait_text("Press the Key of your Selection")
    s.wait_quiet(0.3)
    menu = s.bytes_written()
    cells = sum(1 for r in range(1, 26) for c in range(1, 81) if s.cell(r, c)[0] != " ")
    s.send("x")
    settle(s, menu)
    beep = s.bytes_written()
    bells = s.bells
    s.send("Q")
    s.wait_text("Are you sure?")
    settle(s, beep)
    quit_screen = s.bytes_written()
    s.send("Y")
    s.wait_exit()
    print("introduction and start-up:   %5d bytes" % start)
    print("main menu after the intro:   %5d bytes (%d visible cells); goal at most 1,100: %s"
          % (menu - start, cells, "met" if menu - start <= 1100 else "NOT met"))
    print("one wrong key (beep):        %5d bytes, %d bell; goal exactly 1: %s"
          % (beep - menu, bells, "met" if beep - menu == 1 and bells == 1 else "NOT met"))
    print("quit confirmation:           %5d bytes" % (quit_screen - beep))

with Session(locale="C", utf8=False) as s:
    s.wait_text("Press <ANY KEY> to continue...")
    s.wait_quiet(0.3)
    start = s.bytes_written()
    s.send(" ")
    s.wait_text("Press the Key of your Selection")
    s.wait_quiet(0.3)
    print("main menu, C locale:         %5d bytes (lines and shades through ESC ( 0)"
          % (s.bytes_written() - start))
    s.send("QY")
    s.wait_exit()
PY
