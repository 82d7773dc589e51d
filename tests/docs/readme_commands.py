#!/usr/bin/env python3
"""Checks the commands and paths of README.md and tests/trials/README.md against the
checkout, so that the two files cannot drift from the scripts (Python 3, standard
library only). Run from anywhere:

    python3 tests/docs/readme_commands.py [--shared DIR] [--only PATTERN] [FILE...]

What is checked, per code block (lines indented by four blanks):
- A block right after a line `<!-- check -->` is run, each command from the
  checkout's top folder with bash. Lines that start with `$ ` are commands (a line
  ending in a backslash goes on in the next); the lines after a command, up to the
  next one, must each appear as a line of its output (standard output or error; `...`
  in such a line stands for any text). A command whose line ends in
  `# exit status N` must end with status N, any other with 0. In a block without
  `$ ` lines every line is a command that must end with status 0.
- In every other block: a `python3 tests/trials/trial_...` command runs with `--dry-run`
  (its options parsed, the agent program and emulator it names looked up; a command
  naming a program under build/ that is not built here is left out and said so); any
  other tool of tests/trials/ (the games' figures, the fall analysis) must answer
  `--help` with status 0; a
  command that starts with a path of the checkout or of the shared folder must name an
  existing file.
- Every path in backquotes in the text that starts with `scripts/`, `tests/`, `data/`,
  `src/`, `bench/`, `cmake/` or `../shared/` must exist.
Each command prints one line (ok, FAIL or skip); the exit status is 1 when any failed.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_FILES = ["README.md", os.path.join("tests", "trials", "README.md")]
PATH_PREFIXES = ("scripts/", "tests/", "data/", "src/", "bench/", "cmake/", "../shared/")
STATUS_RE = re.compile(r"#.*\bexit status (\d+)\s*$")


def code_blocks(lines):
    """(first line number, block lines without the indent, checked) of each code block."""
    blocks = []
    i = 0
    while i < len(lines):
        if lines[i].startswith("    ") and (i == 0 or not lines[i - 1].strip()
                                             or lines[i - 1].strip() == "<!-- check -->"):
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or
                                      (not lines[j].strip() and j + 1 < len(lines)
                                       and lines[j + 1].startswith("    "))):
                j += 1
            k = i - 1
            while k >= 0 and not lines[k].strip():
                k -= 1
            checked = k >= 0 and lines[k].strip() == "<!-- check -->"
            blocks.append((i + 1, [ln[4:] for ln in lines[i:j]], checked))
            i = j
        else:
            i += 1
    return blocks


def join_continued(block, first):
    """(line number, text) of each logical line: backslash continuations joined."""
    out = []
    cur, start = None, None
    for n, ln in enumerate(block):
        if cur is None:
            cur, start = ln, first + n
        else:
            cur = cur[:-1] + " " + ln.strip()
        if cur.rstrip().endswith("\\"):
            cur = cur.rstrip()
            continue
        out.append((start, cur))
        cur = None
    if cur is not None:
        out.append((start, cur))
    return out


def line_pattern(expected):
    parts = [re.escape(p) for p in expected.strip().split("...")]
    return re.compile("^" + ".*".join(parts) + "$")


class Checker:
    def __init__(self, shared, only):
        self.shared = shared
        self.only = only
        self.failed = 0
        self.ran = 0

    def report(self, result, where, what, detail=""):
        print("%-4s %s %s%s" % (result, where, what, (": " + detail) if detail else ""), flush=True)
        if result == "FAIL":
            self.failed += 1

    def local(self, path):
        """A path of the text as a path on this machine."""
        if path.startswith("../shared/"):
            return os.path.join(self.shared, path[len("../shared/"):])
        return os.path.join(REPO, path)

    def run(self, where, command, expected=(), status=0, timeout=900):
        if self.only and not re.search(self.only, command):
            return
        self.ran += 1
        t0 = time.monotonic()
        env = dict(os.environ)
        env.pop("LORVANE_AGENT", None)
        try:
            r = subprocess.run(["bash", "-c", command], cwd=REPO, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=timeout)
        except subprocess.TimeoutExpired:
            self.report("FAIL", where, command, "still running after %d s" % timeout)
            return
        secs = time.monotonic() - t0
        out = (r.stdout.decode(errors="replace") + "\n" + r.stderr.decode(errors="replace")).splitlines()
        out = [ln.strip() for ln in out]
        problems = []
        if r.returncode != status:
            problems.append("exit status %d, not %d" % (r.returncode, status))
        for e in expected:
            if not any(line_pattern(e).match(ln) for ln in out):
                problems.append("no output line %r" % e.strip())
        if problems:
            tail = "\n".join("    | " + ln for ln in out[-15:])
            self.report("FAIL", where, command, "; ".join(problems) + "\n" + tail)
        else:
            self.report("ok", where, command, "%.1f s" % secs)

    def checked_block(self, name, first, block):
        logical = join_continued(block, first)
        if not any(t.startswith("$ ") for _, t in logical):
            for n, t in logical:
                if t.strip():
                    self.run("%s:%d" % (name, n), t.strip())
            return
        cmd = None
        for n, t in logical + [(None, None)]:
            if t is None or t.startswith("$ "):
                if cmd:
                    m = STATUS_RE.search(cmd[1])
                    self.run("%s:%d" % (name, cmd[0]), cmd[1], cmd[2], int(m.group(1)) if m else 0)
                cmd = (n, t[2:].strip(), []) if t else None
            elif cmd and t.strip():
                cmd[2].append(t)

    def plain_block(self, name, first, block):
        for n, t in join_continued(block, first):
            text = t.strip()
            if not text or text.startswith("#"):
                continue
            where = "%s:%d" % (name, n)
            words = shlex.split(text, comments=True)
            if not words:
                continue
            if words[0] == "python3" and len(words) > 1 and words[1].startswith("tests/trials/"):
                self.trial_dry_run(where, words)
            elif words[0].startswith(("./scripts/", "scripts/", "../shared/", "build/")) or \
                    (words[0] == "python3" and len(words) > 1 and words[1].startswith("../shared/")):
                prog = words[0] if words[0] != "python3" else words[1]
                prog = prog[2:] if prog.startswith("./") else prog
                if prog.startswith("build/") and not os.path.isfile(os.path.join(REPO, prog)):
                    self.report("skip", where, text, "%s not built here" % prog)
                    continue
                if os.path.isfile(self.local(prog)):
                    self.report("ok", where, text, "program exists")
                else:
                    self.report("FAIL", where, text, "no program %s" % prog)

    def trial_dry_run(self, where, words):
        script = words[1]
        if not os.path.isfile(os.path.join(REPO, script)):
            self.report("FAIL", where, " ".join(words), "no trial %s" % script)
            return
        for opt in ("--agent", "--other-agent"):
            if opt in words:
                prog = words[words.index(opt) + 1]
                tree = prog.split("/")[:2]
                if prog and tree[0] == "build" and not os.path.isfile(os.path.join(REPO, prog)):
                    self.report("skip", where, " ".join(words), "%s not built here" % prog)
                    return
        if not os.path.basename(script).startswith("trial_"):
            # a tool beside the trials: it starts games or reads kept ones, so
            # only its own usage is asked for
            self.run(where, " ".join(shlex.quote(w) for w in words[:2] + ["--help"]), timeout=120)
            return
        argv = [w for w in words if w != "--keep"] + ["--dry-run", "--shared", self.shared]
        self.run(where, " ".join(shlex.quote(w) for w in argv), timeout=120)

    def text_paths(self, name, lines):
        for n, ln in enumerate(lines, 1):
            if ln.startswith("    "):
                continue
            for p in re.findall(r"`([^`\s]+)`", ln):
                if not p.startswith(PATH_PREFIXES) or re.search(r"[A-Z]{3,}|[*<>]", p.split("/")[-1]):
                    continue
                if not os.path.exists(self.local(p.rstrip("/"))):
                    self.report("FAIL", "%s:%d" % (name, n), "`%s`" % p, "no such path")

    def check_file(self, name):
        lines = open(os.path.join(REPO, name)).read().splitlines()
        self.text_paths(name, lines)
        for first, block, checked in code_blocks(lines):
            if checked:
                self.checked_block(name, first, block)
            else:
                self.plain_block(name, first, block)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("files", nargs="*", help="files of the checkout (default: %s)" % ", ".join(DEFAULT_FILES))
    ap.add_argument("--shared", default=os.environ.get("LORVANE_SHARED_DIR") or os.path.join(REPO, "..", "shared"),
                    help="the folder the READMEs call ../shared (default: $LORVANE_SHARED_DIR or ../shared)")
    ap.add_argument("--only", help="run only the commands that match this regular expression")
    args = ap.parse_args()
    checker = Checker(os.path.abspath(args.shared), args.only)
    for name in args.files or DEFAULT_FILES:
        checker.check_file(name)
    print("readme_commands: %d command(s) run, %d failure(s)" % (checker.ran, checker.failed))
    return 1 if checker.failed else 0


if __name__ == "__main__":
    sys.exit(main())
