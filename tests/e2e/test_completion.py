"""The shell completions of reelregs, as the build writes them from the option
tables and `cmake --install` puts them, loaded into a real bash (through
bash-completion's own loader), zsh (compinit from fpath) and fish (its vendor
completions on XDG_DATA_DIRS), each asked what it offers for a command line."""

import os
import pty
import select
import shlex
import shutil
import subprocess
import tempfile
import unittest

from harness import BIN_DIR

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# (command line up to the cursor, what every shell must offer there, exactly)
CASES = [
    ("reelregs ex", {"export"}),
    ("reelregs export --format ", {"ics", "xmltv", "vdir"}),
    ("reelregs export --format=", {"ics", "xmltv", "vdir"}),
    ("reelregs n", {"next"}),
    ("reelregs help cl", {"clashes"}),
    ("reelregs report -o SCH", {"SCHEDULE.DAT"}),
    ("reelregs -f SCH", {"SCHEDULE.DAT"}),
    ("reelregs -f SCHEDULE.DAT cl", {"clashes"}),
    ("reelregs import --dry-run list", {"listings.xml"}),
    ("reelregs import --ch", {"--channel", "--channels"}),
    ("reelregs clashes --t", {"--tuners"}),
    ("reelregs report --", {"--file", "--quiet", "--output", "--from", "--to", "--help"}),
    ("reelregs list --from ", {"today", "tomorrow", "yesterday"}),
    ("reelregs import --to t", {"today", "tomorrow"}),
    ("reelregs plan --from y", {"yesterday"}),
    # reelcmd: its forms, the interpreter's commands after /C, then file names.
    ("reelcmd /", {"/C"}),
    ("reelcmd --h", {"--help"}),
    ("reelcmd /C T", {"TYPE"}),
    ("reelcmd /C S", {"SORT"}),
    ("reelcmd /C TYPE SCH", {"SCHEDULE.DAT"}),
]

# What the zsh in a pseudo-terminal runs before it is asked: every match that
# completion adds is printed as a line "MATCH:word", and Ctrl-T completes and
# then prints "COMPLETED" (so that no key is typed ahead of the completion,
# which zsh would cut short for it).
ZSH_SETUP = r"""
PS1='> '; PROMPT2=''
fpath=(%(fpath)s $fpath)
autoload -U compinit && compinit -u -d %(dump)s
zstyle ':completion:*' list-grouped false
compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
    builtin compadd "$@"
    return
  fi
  local -a __hits
  builtin compadd -A __hits "$@"
  local h
  for h in $__hits; do print -r -- "MATCH:$IPREFIX$h"; done
  builtin compadd "$@"
}
_complete_then_mark() { zle complete-word; print -r -- "COMPLETED"; }
zle -N _complete_then_mark
bindkey '^T' _complete_then_mark
"""


class CompletionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="reel-completion-")
        subprocess.run(["cmake", "--install", BIN_DIR, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)
        cls.share = os.path.join(cls.prefix, "share")
        # Where completion runs: a schedule and a listings file to complete.
        cls.cwd = os.path.join(cls.prefix, "work")
        os.mkdir(cls.cwd)
        for name in ("SCHEDULE.DAT", "listings.xml"):
            open(os.path.join(cls.cwd, name), "w").close()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, True)

    def installed(self, *path):
        full = os.path.join(self.share, *path)
        self.assertTrue(os.path.isfile(full), full)
        return full

    def env(self):
        # The installed programs first on PATH (fish loads the completions of a
        # command it finds), a home of no configuration.
        env = dict(os.environ, XDG_DATA_DIRS=self.share, HOME=self.prefix, TERM="xterm",
                   PATH=os.path.join(self.prefix, "bin") + os.pathsep + os.environ.get("PATH", ""))
        env.pop("BASH_COMPLETION_USER_DIR", None)
        env.pop("XDG_DATA_HOME", None)
        return env

    def bash(self, line):
        program = line.split()[0]
        self.installed("bash-completion", "completions", program)
        # COMP_WORDS as bash splits the line: '=' is a word of its own.
        words = line.replace("=", " = ").split()
        if line.endswith(" ") or line.endswith("="):
            words.append("")
        script = (
            "source %s\n"
            "_completion_loader %s\n"
            "COMP_WORDS=(%s); COMP_CWORD=%d; COMP_LINE=%s; COMP_POINT=${#COMP_LINE}\n"
            "$(complete -p %s | sed -E 's/.*-F ([^ ]+).*/\\1/') %s \"${COMP_WORDS[COMP_CWORD]}\" "
            "\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
            "printf '%%s\\n' \"${COMPREPLY[@]}\"\n"
            % (BASH_COMPLETION, program, " ".join(shlex.quote(w) for w in words), len(words) - 1, shlex.quote(line),
               program, program))
        p = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=self.cwd, env=self.env(),
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        return {w for w in p.stdout.splitlines() if w}

    def fish(self, line):
        self.installed("fish", "vendor_completions.d", line.split()[0] + ".fish")
        p = subprocess.run(["fish", "-c", "complete -C %s" % shlex.quote(line)], cwd=self.cwd,
                           env=self.env(), capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        return {w.split("\t", 1)[0] for w in p.stdout.splitlines() if w}

    def zsh(self, line):
        fpath = os.path.dirname(self.installed("zsh", "site-functions", "_" + line.split()[0]))
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.cwd)
            os.execvpe("zsh", ["zsh", "-f", "-i"], self.env())
        try:
            def send(text):
                os.write(fd, text.encode())

            def read_until(marker, timeout=30):
                got = b""
                while marker not in got:
                    ready, _, _ = select.select([fd], [], [], timeout)
                    if not ready:
                        break
                    try:
                        got += os.read(fd, 65536)
                    except OSError:
                        break
                self.assertIn(marker, got, "zsh said: %r" % got[-2000:])
                return got.decode("utf-8", "replace")

            setup = ZSH_SETUP % {"fpath": shlex.quote(fpath), "dump": shlex.quote(os.path.join(self.prefix, "zcompdump"))}
            for setup_line in setup.strip().splitlines():
                send(setup_line + "\n")
            # The marker is printed from parts, so that the echo of the typed line is not it.
            send("print READY${:-1}\n")
            read_until(b"READY1")
            # Complete, then Ctrl-U drops the line.
            send(line + "\x14")
            out = read_until(b"COMPLETED")
            send("\x15print DONE${:-1}\n")
            read_until(b"DONE1")
            return {l.split("MATCH:", 1)[1].strip() for l in out.replace("\r", "\n").split("\n") if "MATCH:" in l}
        finally:
            os.close(fd)
            os.kill(pid, 9)
            os.waitpid(pid, 0)

    def test_every_shell_completes_from_the_option_table(self):
        for shell in (self.bash, self.zsh, self.fish):
            for line, expected in CASES:
                with self.subTest(shell=shell.__name__, line=line):
                    got = shell(line)
                    if line.endswith("="):
                        # Some shells offer the whole word, some what follows the '='.
                        got = {g.split("=", 1)[-1] for g in got}
                    self.assertEqual(got, expected)


if __name__ == "__main__":
    unittest.main()
