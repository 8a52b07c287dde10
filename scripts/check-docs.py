#!/usr/bin/env python3
"""Checks that the READMEs describe what exists.

    python3 scripts/check-docs.py BUILD_DIR [MARKDOWN_FILE...]

(default files: README.md and server/README.md). From each file it takes the
code blocks (fenced or indented), the inline code spans and the link targets,
and checks:

- paths: a token whose first component is an entry of the source tree (or of
  the file's own folder) exists there; `build/...`, `build-xyz/...` and
  `build*/...` followed by a program's place (`server/zqc-server`) name that
  program in BUILD_DIR, other build products need their source folder;
  `<N>` and `*` match anything;
- programs' options: each `--option` of a command line that runs zqc, zqc-cli
  or zqc-server is in that program's --help; one that runs a script of
  scripts/ is in that script's text; each `-DNAME` of a cmake command is a
  cache option of the project; each `--option` in the prose is in one of
  these --help texts or scripts, each `-DNAME` a cache option;
- completeness: every option of a program's --help is named in its own
  document (README.md for zqc and zqc-cli, server/README.md for zqc-server)
  when that document is checked;
- commands: documented `--help` and `--version` commands of the programs and
  scripts run and end with status 0; a documented zqc-server start runs (on a
  free loopback port and a throw-away data directory) until it prints its
  address.

A program that BUILD_DIR does not hold (zqc in a -DZQC_GUI=OFF build) fails
the check of a file that documents it. Every problem is printed; the status
is 1 when there is one, 2 for a bad command line.
"""

import glob
import os
import re
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = {"zqc": "ui/app/zqc", "zqc-cli": "cli/zqc-cli", "zqc-server": "server/zqc-server"}
# The document that must name every option of a program's --help.
HOME_DOCUMENT = {"zqc": "README.md", "zqc-cli": "README.md", "zqc-server": "server/README.md"}
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
BUILD_PREFIX = re.compile(r"^build[\w*-]*/")
# Options of other tools that a README may quote in its prose.
FOREIGN_OPTIONS = {"--prefix", "--install", "--test-dir", "--output-on-failure", "--no-net", "--now"}


class Doc:
    """One markdown file cut into code lines, inline code and link targets."""

    def __init__(self, path):
        self.path = path
        self.folder = os.path.dirname(path)
        self.code_lines = []  # (line number, text) of code blocks
        self.inline = []  # (line number, text) of `spans` and link targets
        self.prose_options = []  # (line number, option) outside code blocks
        lines = open(path, encoding="utf-8").read().split("\n")
        fenced = False
        previous_blank = True
        in_indented = False
        for number, line in enumerate(lines, 1):
            if line.startswith("```"):
                fenced = not fenced
                continue
            if fenced:
                self.code_lines.append((number, line))
                continue
            indented = line.startswith("    ") and (previous_blank or in_indented)
            if indented and (in_indented or not line.lstrip().startswith(("|", "- ", "* "))):
                in_indented = True
                self.code_lines.append((number, line[4:]))
                previous_blank = False
                continue
            in_indented = in_indented and line.strip() == ""
            previous_blank = line.strip() == ""
            for span in re.findall(r"`([^`]+)`", line):
                self.inline.append((number, span))
                for option in OPTION.findall(span):
                    self.prose_options.append((number, option))
            for target in re.findall(r"\]\(([^)#\s]+)", line):
                if not re.match(r"^[a-z]+:", target):
                    self.inline.append((number, target))

    def commands(self):
        """The code blocks' command lines, continuations joined, split at
        pipes and &&; each as (line number, words)."""
        joined = []
        pending, start = "", 0
        for number, text in self.code_lines:
            text = re.sub(r"\s+#\s.*$", "", text)  # a trailing comment
            if not pending:
                start = number
            if text.rstrip().endswith("\\"):
                pending += text.rstrip()[:-1] + " "
                continue
            joined.append((start, pending + text))
            pending = ""
        if pending:
            joined.append((start, pending))
        result = []
        program = None
        for number, text in joined:
            for part in split_commands(text):
                try:
                    words = shlex.split(part)
                except ValueError:
                    words = part.split()
                while words and re.match(r"^[A-Z_][A-Z0-9_]*=", words[0]):
                    words.pop(0)
                if words and words[0] in ("sudo", "exec", "env"):
                    words.pop(0)
                if words and words[0].startswith(("-", "[")) and program:
                    # A usage's alternative ("zqc --help | --version") or
                    # its next line: the same program.
                    words.insert(0, program)
                if words:
                    program = words[0]
                    result.append((number, words))
        return result


def split_commands(text):
    """A command line cut at the pipes, &&, || and ; outside the brackets of
    a usage text ("[--category NAME | --code-only]" stays whole)."""
    parts, depth, current, i = [], 0, "", 0
    while i < len(text):
        c = text[i]
        depth += {"[": 1, "]": -1}.get(c, 0)
        pair = text[i:i + 2]
        if depth <= 0 and pair in ("&&", "||"):
            parts.append(current)
            current, i = "", i + 2
            continue
        if depth <= 0 and c in "|;":
            parts.append(current)
            current = ""
        else:
            current += c
        i += 1
    parts.append(current)
    return [part for part in parts if part.strip()]


class Checker:
    def __init__(self, build):
        self.build = build
        self.problems = []
        self.helps = {}
        self.work = tempfile.mkdtemp(prefix="zqc-docs.")
        self.cmake_options = self._cmake_options()

    def problem(self, doc, number, text):
        self.problems.append(f"{os.path.relpath(doc.path, ROOT)}:{number}: {text}")

    def _cmake_options(self):
        names = set()
        # Build trees are left out of the walk: a Wine prefix in one links to
        # the home directory, which a glob would follow.
        lists = []
        for folder, subfolders, files in os.walk(ROOT):
            if folder == ROOT:
                subfolders[:] = [name for name in subfolders if not name.startswith(("build", "."))]
            lists += [os.path.join(folder, name) for name in files if name == "CMakeLists.txt"]
        for path in lists + glob.glob(os.path.join(ROOT, "cmake", "*.cmake")):
            text = open(path, encoding="utf-8", errors="replace").read()
            names.update(re.findall(r"option\((\w+)", text))
            names.update(re.findall(r"set\((\w+)\s[^)]*\bCACHE\b", text))
        return names

    def program_path(self, name):
        path = os.path.join(self.build, PROGRAMS[name])
        return path if os.access(path, os.X_OK) else None

    def help_text(self, name):
        """The --help of a program of BUILD_DIR, or None when it is not built."""
        if name not in self.helps:
            path = self.program_path(name)
            text = None
            if path:
                run = subprocess.run([path, "--help"], capture_output=True, text=True, timeout=30,
                                     env=dict(os.environ, DISPLAY="", WAYLAND_DISPLAY=""))
                text = run.stdout + run.stderr
            self.helps[name] = text
        return self.helps[name]

    def script_text(self, name):
        path = os.path.join(ROOT, "scripts", name)
        return open(path, encoding="utf-8").read() if os.path.isfile(path) else None

    def resolve(self, doc, token):
        """Where a path token points, as a glob pattern, or None when it is
        not a path of the tree or of the build."""
        token = token.rstrip(".,:;)")
        if token.startswith(("/", "~", "$", "-", "http")) or "/" not in token or " " in token:
            return None
        token = re.sub(r"<[^>]*>", "*", token)
        if BUILD_PREFIX.match(token):
            inside = BUILD_PREFIX.sub("", token)
            if inside in PROGRAMS.values():
                return os.path.join(self.build, inside)
            # Other build products depend on the build's options: their
            # folder is that of the sources.
            return os.path.join(ROOT, inside.split("/")[0])
        first = token.split("/")[0]
        if first in (".", ".."):
            return None
        for base in (doc.folder, ROOT):
            if first and os.path.exists(os.path.join(base, first)) and not first.startswith("build"):
                return os.path.join(base, token)
        return None

    def check_path(self, doc, number, token):
        pattern = self.resolve(doc, token)
        if pattern and not glob.glob(pattern.rstrip("/") or "/"):
            self.problem(doc, number, f"'{token}' names no file ({pattern})")

    def check_complete(self, doc):
        text = open(doc.path, encoding="utf-8").read()
        named = set(OPTION.findall(text))
        for name, home in HOME_DOCUMENT.items():
            if os.path.join(ROOT, home) != doc.path or self.help_text(name) is None:
                continue
            for option in sorted(set(OPTION.findall(self.help_text(name))) - {"--option"}):
                if option not in named:
                    self.problem(doc, 1, f"{option} of {name} --help is not described")

    def check_doc(self, doc):
        self.check_complete(doc)
        for number, span in doc.inline:
            for token in span.split():
                self.check_path(doc, number, token)
        all_options = set(FOREIGN_OPTIONS)
        for name in PROGRAMS:
            all_options.update(OPTION.findall(self.help_text(name) or ""))
        for script in glob.glob(os.path.join(ROOT, "scripts", "*")):
            all_options.update(OPTION.findall(open(script, encoding="utf-8", errors="replace").read()))
        for number, option in doc.prose_options:
            if option not in all_options:
                self.problem(doc, number, f"{option} is the option of no program or script")
        for number, span in doc.inline:
            self.check_cmake_definitions(doc, number, span.split())
        for number, words in doc.commands():
            self.check_command(doc, number, words)

    def check_command(self, doc, number, words):
        for word in words:
            self.check_path(doc, number, word)
        program = words[0]
        arguments = words[1:]
        if program == "bash" and arguments:
            program, arguments = arguments[0], arguments[1:]
        if program in ("python3",) and arguments:
            program, arguments = arguments[0], arguments[1:]
        base = os.path.basename(program) if "=" not in program else ""
        options = [w.split("=", 1)[0] for w in arguments if OPTION.fullmatch(w.split("=", 1)[0])]
        if base in PROGRAMS:
            text = self.help_text(base)
            if text is None:
                self.problem(doc, number, f"{base} is documented but {self.build} does not hold it")
                return
            for option in options:
                if option not in OPTION.findall(text):
                    self.problem(doc, number, f"{option} is not in {base} --help")
            self.run_program(doc, number, base, arguments)
        elif program.startswith("scripts/") or program.startswith(ROOT + "/scripts/"):
            text = self.script_text(os.path.basename(program))
            if text is None:
                self.problem(doc, number, f"{program} does not exist")
                return
            for option in options:
                if option not in text:
                    self.problem(doc, number, f"{option} is not an option of {program}")
            if arguments in (["--help"], ["-h"]):
                self.run(doc, number, ["bash", os.path.join(ROOT, program)] + arguments)
        elif base == "cmake":
            self.check_cmake_definitions(doc, number, arguments)

    def check_cmake_definitions(self, doc, number, words):
        for word in words:
            match = re.match(r"^-D(\w+)", word)
            if match and not match.group(1).startswith("CMAKE_") and match.group(1) not in self.cmake_options:
                self.problem(doc, number, f"-D{match.group(1)} is no option of the project")

    def run(self, doc, number, command, **kwargs):
        try:
            done = subprocess.run(command, capture_output=True, text=True, timeout=30, cwd=self.work,
                                  env=dict(os.environ, DISPLAY="", WAYLAND_DISPLAY=""), **kwargs)
        except subprocess.TimeoutExpired:
            self.problem(doc, number, f"'{' '.join(command)}' did not end within 30 s")
            return
        if done.returncode != 0:
            self.problem(doc, number, f"'{' '.join(command)}' ended with status {done.returncode}: "
                         f"{(done.stderr or done.stdout).strip()[:300]}")

    def run_program(self, doc, number, name, arguments):
        path = self.program_path(name)
        if arguments in (["--help"], ["--version"]):
            self.run(doc, number, [path] + arguments)
        elif name == "zqc-server" and "--listen" in " ".join(arguments):
            self.start_server(doc, number, path, arguments)

    def start_server(self, doc, number, path, arguments):
        """Starts the documented server command on a free port and a fresh
        data directory and waits for its address."""
        command, skip = [path], False
        data = tempfile.mkdtemp(prefix="data.", dir=self.work)
        for i, word in enumerate(arguments):
            if skip:
                skip = False
                continue
            name = word.split("=", 1)[0]
            if name in ("--listen", "--data"):
                command += [name, "127.0.0.1:0" if name == "--listen" else os.path.join(data, "d")]
                skip = "=" not in word
            else:
                command.append(word)
        server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  cwd=self.work)
        try:
            line = ""
            deadline = time.monotonic() + 20
            while not line.startswith("listening on"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([server.stdout], [], [], remaining)[0]:
                    break
                line = server.stdout.readline()
                if not line:
                    break
            if not line.startswith("listening on"):
                self.problem(doc, number, f"'{' '.join(command)}' did not start: {server.stderr.read()[:300]}")
        finally:
            server.terminate()
            server.wait(timeout=10)


def main(argv):
    if len(argv) < 2 or not os.path.isfile(os.path.join(argv[1], "CMakeCache.txt")):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    checker = Checker(os.path.abspath(argv[1]))
    files = argv[2:] or [os.path.join(ROOT, "README.md"), os.path.join(ROOT, "server", "README.md")]
    for path in files:
        checker.check_doc(Doc(os.path.abspath(path)))
    shutil.rmtree(checker.work, ignore_errors=True)
    for problem in checker.problems:
        print(problem, file=sys.stderr)
    if checker.problems:
        return 1
    print(f"{len(files)} documents match the tree and {checker.build}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
