#!/usr/bin/python3
"""Drives the built desktop program as a user does: real X pointer and key
input (xdotool) on the display the test runs on, which needs a window manager,
against a loopback zqc-server with its sample library.

    real_input_test.py --platform linux --zqc build/ui/app/zqc \
        --server build/server/zqc-server
    real_input_test.py --platform wine --zqc zqc.exe --probe zqc-probe.exe \
        --server build/server/zqc-server

Linux reads the program's state through the accessibility bus (the focus,
the message boxes, the buttons' states; run it under scripts/run-gui-test.sh
--at-spi) and the screen (the selected row of the list); under Wine a probe
program in the same prefix reads it through Win32 (win32_probe.cpp).

Each case starts the program afresh. Prints one line per case and a summary
"real-input: N passed, N failed, N left out"; exits 1 when a case failed.
"""

import argparse
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import traceback

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import waiting  # noqa: E402

WX_ID_HIGHEST = 5999

# The main window's gadgets that the cases click, in its inner area.
MAIN_BUTTONS = ["ButtonNew", "ButtonView", "ButtonEdit", "ButtonDelete", "ButtonCopy", "ButtonDownload",
                "ButtonPreferences"]
MAIN_RECTS = {name: (10 + 25 * i, 5, 24, 24) for i, name in enumerate(MAIN_BUTTONS)}
LIST_X, LIST_Y = 195, 70
CONTRIBUTOR_RECT = (10, 184, 180, 22)
ALL_CONTRIBUTORS = "Alls"

# The preferences window's gadgets: its table, in the order of creation
# (which is that of Tab). The ids come from PreferencesWindowId.
PREFERENCES_TABLE = [
    ("EditPrefUser", "String", 180, 30, 250, 22),
    ("EditPrefPassword", "String", 180, 60, 250, 22),
    ("EditTempDir", "String", 180, 90, 250, 22),
    ("ButtonChooseTempDir", "Button", 435, 90, 24, 22),
    ("ComboLanguage", "Combo", 180, 120, 250, 22),
    ("EditPostShow", "String", 180, 150, 80, 22),
    ("ButtonPrefSave", "Button", 280, 250, 80, 22),
    ("ButtonPrefCancel", "Button", 380, 250, 80, 22),
]
FOCUSABLE_KINDS = {"String", "ReadOnlyString", "Combo", "RichText", "CheckBox", "Button"}

# The sample library's contribution the cases act on: the third row from the
# top (the list is newest first), a .zq file of Ann's.
ROW = 2
ROW_TITLE = "WAV tone generator"
ROW_FILE = "tone.zq"
ROW_HOSTFILE = "C1783314000.000.bin"
USER, PASSWORD = "Ann", "ann-pw"

MAIN_TITLE = "Zorqa Contribution ("
EDITOR_TITLE = "Add a new contribution"
PREFERENCES_TITLE = "Preference"
VIEWER_TITLE = "View code"
MESSAGE_TITLE = "Information"
ERROR_TITLE = "Error"
MESSAGE_TITLES = (MESSAGE_TITLE, ERROR_TITLE)
SELECT_A_CONTRIBUTION = "Select a contribution !"


# What the Linux focus reader says when no gadget that the accessibility
# bridge shows has the focus: GTK's combo box takes the focus in its button,
# which the bridge does not show. It stands for the combo box where one is
# expected, so the stop after it still shows whether Tab went on in order.
UNREPORTED = "a part of a gadget that the accessibility bridge does not show"


class CaseFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailed(message)


def poll(what, probe, timeout=10.0, interval=0.05):
    """probe() until it gives something true; that value, or CaseFailed."""
    return waiting.poll(probe, timeout, interval,
                        lambda: CaseFailed("timed out after %.0f s waiting for %s" % (timeout, what)))


def run(*command, timeout=20, check_status=True):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if check_status and done.returncode != 0:
        raise CaseFailed("%s failed: %s" % (" ".join(command), done.stderr.decode(errors="replace").strip()))
    return done.stdout.decode(errors="replace")


def read_enum(header, first):
    """Name -> id of the enumerators of the enum that begins with `first = wxID_HIGHEST + N`."""
    text = open(os.path.join(ROOT, header), encoding="utf-8").read()
    match = re.search(r"\b%s\s*=\s*wxID_HIGHEST\s*\+\s*(\d+),(.*?)\};" % first, text, re.S)
    ids = {first: WX_ID_HIGHEST + int(match.group(1))}
    for offset, name in enumerate(re.findall(r"^\s*(\w+),", match.group(2), re.M), start=1):
        ids[name] = ids[first] + offset
    return ids


def read_editor_table():
    """The rows of EditorGadgetTable: (name, kind, x, y, width, height)."""
    text = open(os.path.join(ROOT, "ui/editor/window/editor_layout.h"), encoding="utf-8").read()
    body = text[text.index("EditorGadgetTable"):]
    body = body[:body.index("});")]
    return [(m.group(1), m.group(2), *map(int, m.group(3, 4, 5, 6)))
            for m in re.finditer(r"\{(\w+), EditorGadgetKind::(\w+), (\d+), (\d+), (\d+), (\d+),", body)]


def read_main_gadget_ids():
    """Name -> id of the main window's gadgets: MainGadget's enumerators counted from FirstMainGadgetId."""
    window = open(os.path.join(ROOT, "ui/main/window/main_window.h"), encoding="utf-8").read()
    layout = open(os.path.join(ROOT, "ui/main/main_layout.h"), encoding="utf-8").read()
    first = WX_ID_HIGHEST + int(re.search(r"\bFirstMainGadgetId\s*=\s*wxID_HIGHEST\s*\+\s*(\d+);", window).group(1))
    body = re.search(r"enum class MainGadget : int \{(.*?)\};", layout, re.S).group(1)
    return {name: first + offset for offset, name in enumerate(re.findall(r"^\s*(\w+),", body, re.M))}


EDITOR_TABLE = read_editor_table()
EDITOR_RECTS = {row[0]: row[2:] for row in EDITOR_TABLE}
PREFERENCES_RECTS = {row[0]: row[2:] for row in PREFERENCES_TABLE}
GADGET_IDS = {**read_main_gadget_ids(),
              **read_enum("ui/editor/window/editor_layout.h", "LabelUser"),
              **read_enum("ui/preferences/window/preferences_layout.h", "LabelPrefUser")}
NAME_OF_ID = {number: name for name, number in GADGET_IDS.items()}


def centre(rect, origin, dx=None):
    x, y, width, height = rect
    return origin[0] + x + (width // 2 if dx is None else dx), origin[1] + y + height // 2


def tab_cycle(table, start):
    """What Tab and Shift+Tab reach from `start`, by the table's order: the
    focusable gadgets, EditUser's focus going on to EditShortDescription."""
    stops = [row[0] for row in table if row[1] in FOCUSABLE_KINDS]

    def landing(name):
        return "EditShortDescription" if name == "EditUser" else name

    def walk(step):
        seen, at = [], stops.index(start)
        while True:
            at = (at + step) % len(stops)
            seen.append(landing(stops[at]))
            if landing(stops[at]) == start:
                return seen
    return walk(1), walk(-1)


class Screen:
    """The root window's pixels (ImageMagick's import, as PPM)."""

    def __init__(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], stdout=subprocess.PIPE, check=True,
                              timeout=20).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        check(header and header.group(3) == b"255", "import gave no 8-bit PPM")
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]

    def at(self, x, y):
        offset = 3 * (y * self.width + x)
        return tuple(self.pixels[offset:offset + 3])

    def differing(self, other, rect):
        x0, y0, width, height = rect
        count = 0
        for y in range(max(y0, 0), min(y0 + height, self.height)):
            start, end = 3 * (y * self.width + max(x0, 0)), 3 * (y * self.width + min(x0 + width, self.width))
            if self.pixels[start:end] != other.pixels[start:end]:
                count += sum(1 for i in range(start, end, 3) if self.pixels[i:i + 3] != other.pixels[i:i + 3])
        return count


def settled_screen(timeout=5.0):
    """A screenshot once two in a row are the same."""
    end = time.monotonic() + timeout
    last = Screen()
    while time.monotonic() < end:
        time.sleep(0.15)
        now = Screen()
        if now.pixels == last.pixels:
            return now
        last = now
    return last


def is_white(pixel):
    return min(pixel) >= 235


def xdo(*arguments):
    run("xdotool", *map(str, arguments))


def click(x, y):
    # One connection: the click comes after the move. (--sync would wait for
    # a move that does not happen when the pointer is there already.)
    xdo("mousemove", x, y, "click", "1")


def key(*keys):
    xdo("key", "--clearmodifiers", *keys)


def type_text(text):
    xdo("type", "--delay", "30", text)


class Server:
    def __init__(self, program, work, options=()):
        self.log_path = os.path.join(work, "server.log")
        self.data = os.path.join(work, "data")
        out_path = os.path.join(work, "server.out")
        self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--data", self.data, "--seed",
                                         *options],
                                        stdout=open(out_path, "w"), stderr=open(self.log_path, "w"))
        try:
            self.address = poll("zqc-server's address", lambda: re.findall(
                r"^listening on (\S+)$", open(out_path).read(), re.M), timeout=15)[0]
        except BaseException:
            self.stop()
            raise

    def log(self):
        return open(self.log_path, encoding="utf-8", errors="replace").read().splitlines()

    def requests_since(self, mark, pattern):
        return [line for line in self.log()[mark:] if re.search(pattern, line)]

    def wait_request(self, mark, pattern, timeout=10.0):
        return poll("a request matching %r in the server's log" % pattern,
                    lambda: self.requests_since(mark, pattern), timeout)

    def record(self, sdescription):
        """The stored contribution with that short description, as texts."""
        with sqlite3.connect("file:%s?mode=ro" % os.path.join(self.data, "zqc.sqlite3"), uri=True) as db:
            db.row_factory = sqlite3.Row
            row = db.execute("SELECT * FROM contributions WHERE sdescription = ?",
                             (sdescription.encode("cp1252"),)).fetchone()
        if row is None:
            return None
        return {k: (row[k].decode("cp1252") if isinstance(row[k], bytes) else row[k]) for k in row.keys()}

    def stored_file(self, hostfile):
        return open(os.path.join(self.data, "upload", hostfile), "rb").read()

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class App:
    """The program on one platform; subclasses read its state."""

    def __init__(self, args, work, server):
        self.args = args
        self.process = None
        self.reset(work, server)

    def reset(self, work, server):
        """A new case: its directory (the program's current one) and server."""
        self.work, self.server = work, server
        self.downloads = os.path.join(work, "downloads")
        os.makedirs(self.downloads, exist_ok=True)
        self.main = None  # (x, y, width, height) of the main window's inner area

    def write_preferences(self, download_dir):
        with open(os.path.join(self.work, "zqc.prefs"), "wb") as prefs:
            # A readable password in the file is taken as it is.
            prefs.write(("[General]\r\nPreferenceTempDir = %s\r\nPreferenceLanguage = 2\r\n"
                         "[Contributor]\r\nPreferenceUser = %s\r\nPreferencePassword = %s\r\n"
                         % (download_dir, USER, PASSWORD)).encode("cp1252"))

    # Waits ------------------------------------------------------------------
    def wait_window(self, title, timeout=15.0):
        """The window's inner area once it is shown and has kept its place
        and size for a moment (a window may map before it takes its size)."""
        last = [None]

        def steady():
            self.refuse_selection_message()
            now = self.window(title)
            if now and now == last[0]:
                return now
            last[0] = now
            time.sleep(0.1)
            return None
        return poll("the window %r" % title, steady, timeout)

    def wait_closed(self, title, timeout=10.0):
        poll("the window %r to close" % title, lambda: not self.window(title), timeout)

    def refuse_selection_message(self):
        for _, texts in self.messages():
            check(SELECT_A_CONTRIBUTION not in " ".join(texts),
                  "the program answered %r" % SELECT_A_CONTRIBUTION)

    def wait_message(self, text, timeout=15.0, title=MESSAGE_TITLE):
        """The message box titled title whose text begins with text; a
        "Select a contribution !" box instead fails at once."""
        def found():
            self.refuse_selection_message()
            for shown, texts in self.messages():
                joined = " ".join(texts)
                if shown == title and any(t.startswith(text) for t in texts):
                    return joined
            return None
        return poll("the message %r" % text, found, timeout)

    def answer_message(self, keys, title=MESSAGE_TITLE):
        """Activates the message box and presses keys there."""
        self.activate(title)
        key(*keys)
        self.wait_closed(title)

    def wait_focus(self, title, rects, expected, timeout=5.0):
        last = []

        combo = {row[0] for row in EDITOR_TABLE + PREFERENCES_TABLE if row[1] == "Combo"}

        def probe():
            last[:] = [self.focused(title, rects)]
            return last[0] == expected or (last[0] == UNREPORTED and expected in combo)
        try:
            poll("the focus in %s" % expected, probe, timeout)
        except CaseFailed:
            raise CaseFailed("the focus is in %s, not in %s" % (last[0], expected))

    def wait_toolbar(self, names, timeout=15.0):
        poll("the toolbar buttons %s to be enabled" % ", ".join(names),
             lambda: all(self.enabled(name) for name in names), timeout)

    def activate(self, title):
        ids = run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title),
                  check_status=False).split()
        check(ids, "no X window is named %r" % title)
        xdo("windowactivate", "--sync", ids[-1])

    def local_download(self, name):
        return os.path.join(self.downloads, name)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)


class LinuxApp(App):
    def start(self):
        self.write_preferences(self.downloads + "/")
        # The upload's working copy goes into the home folder.
        env = dict(os.environ, HOME=self.work)
        self.process = subprocess.Popen([self.args.zqc, "--server", self.server.address], cwd=self.work, env=env,
                                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.work, "zqc.log"), "a"))
        window = run("xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                     "^" + re.escape(MAIN_TITLE), timeout=30).split()[0]
        self.main = self.inner_area(window)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.atspi = Atspi
        poll("zqc on the accessibility bus", self.application, timeout=10)

    @staticmethod
    def inner_area(window):
        info = run("xwininfo", "-id", window)
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def application(self):
        desktop = self.atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def toplevels(self):
        app = self.application()
        result = []
        for i in range(app.get_child_count() if app else 0):
            child = app.get_child_at_index(i)
            if child is not None:
                result.append(child)
        return result

    def descendants(self, accessible):
        stack, found = [accessible], []
        while stack:
            node = stack.pop()
            found.append(node)
            try:
                count = node.get_child_count()
            except Exception:
                continue
            # The list's rows are many and hold nothing the cases read.
            if count > 200:
                continue
            stack.extend(c for c in (node.get_child_at_index(i) for i in range(count)) if c is not None)
        return found

    def toplevel(self, title):
        for window in self.toplevels():
            try:
                if window.get_name() == title and window.get_state_set().contains(self.atspi.StateType.SHOWING):
                    return window
            except Exception:
                continue
        return None

    def window(self, title):
        """The inner area of the shown window with that title, or None."""
        if title == MAIN_TITLE:
            return self.main
        ids = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                  "^%s$" % re.escape(title), check_status=False).split()
        if not ids or not self.toplevel(title):
            return None
        try:
            return self.inner_area(ids[-1])
        except CaseFailed:
            return None

    def windows(self):
        """The program's shown windows, by title."""
        titles = set()
        for window in self.toplevels():
            try:
                if window.get_state_set().contains(self.atspi.StateType.SHOWING):
                    titles.add(window.get_name())
            except Exception:
                continue
        return titles

    def messages(self):
        boxes = []
        for window in self.toplevels():
            try:
                if window.get_role() not in (self.atspi.Role.DIALOG, self.atspi.Role.ALERT):
                    continue
                if not window.get_state_set().contains(self.atspi.StateType.SHOWING):
                    continue
                texts = [n.get_name() for n in self.descendants(window)
                         if n.get_role() == self.atspi.Role.LABEL and n.get_name()]
                # The bridge names a message box by its kind ("Question"); its
                # title is the X window's.
                # A box takes the focus as it opens: the active window's title
                # is the box's; else the first title a shown window has.
                active = run("xdotool", "getactivewindow", "getwindowname", check_status=False).strip()
                titled = [t for t in MESSAGE_TITLES
                          if run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                                 "^%s$" % t, check_status=False).split()]
                title = active if active in MESSAGE_TITLES else (titled[0] if titled else window.get_name())
                boxes.append((title, texts))
            except Exception:
                continue
        return boxes

    def focused(self, title, rects):
        """The gadget of rects (by place in the window) that has the focus."""
        window = self.toplevel(title)
        if window is None:
            return None
        for node in self.descendants(window):
            try:
                if not node.get_state_set().contains(self.atspi.StateType.FOCUSED):
                    continue
                box = node.get_extents(self.atspi.CoordType.WINDOW)
            except Exception:
                continue
            x, y = box.x + box.width // 2, box.y + box.height // 2
            inside = [(w * h, name) for name, (gx, gy, w, h) in rects.items()
                      if gx <= x < gx + w and gy <= y < gy + h]
            return min(inside)[1] if inside else "something at %d,%d" % (x, y)
        return UNREPORTED

    def field_text(self, title, rects, name):
        gx, gy, w, h = rects[name]
        window = self.toplevel(title)
        for node in self.descendants(window) if window else []:
            try:
                box = node.get_extents(self.atspi.CoordType.WINDOW)
                if (box.x, box.y, box.width, box.height) == (gx, gy, w, h):
                    return self.atspi.Text.get_text(node, 0, -1)
            except Exception:
                continue
        return None

    def enabled(self, name):
        gx, gy, w, h = MAIN_RECTS[name]
        window = self.toplevel(self.main_title())
        for node in self.descendants(window) if window else []:
            try:
                if node.get_role() != self.atspi.Role.PUSH_BUTTON:
                    continue
                box = node.get_extents(self.atspi.CoordType.WINDOW)
                if (box.x, box.y) == (gx, gy):
                    return node.get_state_set().contains(self.atspi.StateType.SENSITIVE)
            except Exception:
                continue
        return False

    def main_title(self):
        for window in self.toplevels():
            try:
                if window.get_name().startswith(MAIN_TITLE):
                    return window.get_name()
            except Exception:
                continue
        return MAIN_TITLE

    def details_texts(self):
        window = self.toplevel(self.main_title())
        return [n.get_name() for n in self.descendants(window) if n.get_role() == self.atspi.Role.LABEL]

    def selected_rows(self):
        screen = Screen()
        x = self.main[0] + LIST_X + 232
        return [row for row, (top, bottom) in enumerate(self.rows) if row_selected(screen, x, top, bottom)]

    def contributor_combo(self):
        for node in self.descendants(self.toplevel(self.main_title())):
            try:
                box = node.get_extents(self.atspi.CoordType.WINDOW)
                if node.get_role() == self.atspi.Role.COMBO_BOX and (box.x, box.y) == CONTRIBUTOR_RECT[:2]:
                    return node
            except Exception:
                continue
        raise CaseFailed("no contributor list on the bus")

    def contributor_shown(self):
        # A drop-down list is named by the item it shows.
        return self.contributor_combo().get_name()

    def contributor_list(self):
        for node in self.descendants(self.contributor_combo()):
            try:
                if node.get_role() == self.atspi.Role.MENU and \
                        node.get_state_set().contains(self.atspi.StateType.SHOWING):
                    box = node.get_extents(self.atspi.CoordType.SCREEN)
                    return box.x, box.y, box.width, box.height
            except Exception:
                continue
        return None

    def clipboard(self):
        """The clipboard's text in the program's character set."""
        text = subprocess.run(["xclip", "-o", "-selection", "clipboard"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=10).stdout
        return text.decode("utf-8", errors="replace").encode("cp1252", errors="replace")

    def type_file_name(self, path):
        # GTK's file chooser opens its location field at a typed "/".
        type_text(path)
        time.sleep(0.3)


class WineApp(App):
    def start(self):
        self.write_preferences("Z:" + self.downloads.replace("/", "\\") + "\\")
        self.process = subprocess.Popen(["wine", self.args.zqc, "--server", self.server.address], cwd=self.work,
                                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.work, "zqc.log"), "a"))
        if not hasattr(self, "probe"):
            self.probe = subprocess.Popen(["wine", self.args.probe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                          stderr=subprocess.DEVNULL)
        self.main = self.wait_window(MAIN_TITLE, timeout=60)
        self.main_handle = self.handle(MAIN_TITLE)

    def ask(self, command):
        self.probe.stdin.write((command + "\n").encode())
        self.probe.stdin.flush()
        line = self.probe.stdout.readline().decode("utf-8", errors="replace").rstrip("\r\n")
        check(line != "", "the probe ended")
        return line

    def handle(self, title):
        answer = self.ask("top " + title).split()
        return answer[0] if answer[0] != "none" else None

    def window(self, title):
        answer = self.ask("top " + title).split()
        if answer[0] == "none":
            return None
        # The exact title, not a longer one that begins with it.
        if title != MAIN_TITLE and not any(t == title for _, t, _ in self.top_windows()):
            return None
        return tuple(map(int, answer[1:5]))

    def top_windows(self):
        self.probe.stdin.write(b"windows\n")
        self.probe.stdin.flush()
        windows = []
        while True:
            line = self.probe.stdout.readline().decode("utf-8", errors="replace").rstrip("\r\n")
            check(line != "", "the probe ended")
            if line == "end":
                return windows
            handle, title, texts = (line.split("\t") + ["", ""])[:3]
            windows.append((handle, title, texts.split("|") if texts else []))

    def messages(self):
        return [(title, texts) for _, title, texts in self.top_windows() if title in MESSAGE_TITLES]

    def windows(self):
        """The shown windows, by handle."""
        return {handle for handle, _, _ in self.top_windows()}

    def focused(self, title, rects):
        handle = self.handle(title)
        if handle is None:
            return None
        answer = self.ask("focus " + handle).split()
        if answer[0] == "none":
            return None
        for number in map(int, answer[1:3]):
            if NAME_OF_ID.get(number) in rects:
                return NAME_OF_ID[number]
        return "window id %s (%s)" % (answer[1], answer[3])

    def field_text(self, title, rects, name):
        handle = self.handle(title)
        answer = self.ask("text %s %d" % (handle, GADGET_IDS[name])) if handle else "none"
        return None if answer == "none" else ("" if answer == "-" else bytes.fromhex(answer).decode("utf-8"))

    def enabled(self, name):
        answer = self.ask("child %s %d" % (self.main_handle, GADGET_IDS[name])).split()
        return answer[0] != "none" and answer[6] == "1"

    def details_texts(self):
        for handle, title, texts in self.top_windows():
            if title.startswith(MAIN_TITLE):
                return texts
        return []

    def selected_rows(self):
        first, count = map(int, self.ask("selected " + self.main_handle).split())
        return [first] if count == 1 else ([] if count == 0 else [first, "and %d more" % (count - 1)])

    def contributor_shown(self):
        return self.field_text(MAIN_TITLE, {}, "ComboContributor")

    def contributor_list(self):
        answer = self.ask("droplist %s %d" % (self.main_handle, GADGET_IDS["ComboContributor"])).split()
        check(answer[0] != "none", "no contributor list in the main window")
        return None if answer[0] == "closed" else tuple(map(int, answer))

    def accessible_name(self, title, name):
        """What Active Accessibility names the gadget of that window, or None."""
        handle = self.handle(title)
        answer = self.ask("name %s %d" % (handle, GADGET_IDS[name])) if handle else "none"
        return None if answer == "none" else ("" if answer == "-" else bytes.fromhex(answer).decode("utf-8"))

    def clipboard(self):
        answer = self.ask("clipboard")
        return b"" if answer in ("none", "-") else bytes.fromhex(answer)

    def type_file_name(self, path):
        # The name field holds the initial pattern, its caret at the start.
        key("End")
        xdo("key", "--repeat", "20", "BackSpace")
        type_text("Z:" + path.replace("/", "\\"))

    def stop(self):
        super().stop()
        # The program's windows go with it; wait until Wine has taken them down.
        try:
            poll("zqc.exe's windows to go", lambda: self.handle(MAIN_TITLE) is None, timeout=10)
        except CaseFailed:
            pass

    def end(self):
        if hasattr(self, "probe"):
            try:
                self.probe.stdin.write(b"quit\n")
                self.probe.stdin.flush()
                self.probe.wait(10)
            except Exception:
                self.probe.kill()


# The rows of the list ---------------------------------------------------------

def find_rows(app):
    """The rows' places on the screen, from the selection colour of the top row
    that the program selects at start: [(top, bottom)] for the first rows."""
    x = app.main[0] + LIST_X + 232
    top_of_list = app.main[1] + LIST_Y

    def band():
        screen = Screen()
        # The focused list's selection colour, unlike the header's grey.
        column = [all(max(p) - min(p) > 40 for p in (screen.at(x, y), screen.at(x + 4, y)))
                  for y in range(top_of_list, top_of_list + 200)]
        start = None
        for offset, coloured in enumerate(column + [False]):
            if coloured and start is None:
                start = offset
            elif not coloured and start is not None:
                if offset - start >= 12:
                    return start, offset
                start = None
        return None
    first = poll("the selected top row on the screen", band, timeout=10)
    height = first[1] - first[0]
    return [(top_of_list + first[0] + r * height, top_of_list + first[1] + r * height) for r in range(8)]


def row_selected(screen, x, top, bottom):
    middle = (top + bottom) // 2
    return all(not is_white(screen.at(x + dx, middle + dy)) for dx in (0, 4) for dy in (-3, 0, 3))


def select_row(app, row):
    top, bottom = app.rows[row]
    click(app.main[0] + LIST_X + 100, (top + bottom) // 2)
    expect_selected(app, row)
    poll("the details of %r" % ROW_TITLE, lambda: any(t.startswith(ROW_TITLE) for t in app.details_texts()))


def expect_selected(app, row, timeout=5.0):
    last = []

    def probe():
        last[:] = [app.selected_rows()]
        return last[0] == [row]
    try:
        poll("row %d selected" % row, probe, timeout)
    except CaseFailed:
        raise CaseFailed("the selected rows are %s, not [%d]" % (last[0], row))


def park_pointer(app):
    # Over the toolbar's empty part: no gadget shows a hover look there.
    xdo("mousemove", app.main[0] + 400, app.main[1] + 15)


# The cases ----------------------------------------------------------------------

def open_with_row(app):
    app.rows = find_rows(app)
    select_row(app, ROW)
    park_pointer(app)
    app.wait_toolbar(MAIN_BUTTONS)


def click_main_button(app, name):
    app.wait_toolbar([name])
    click(*centre(MAIN_RECTS[name], app.main))


def after_action(app):
    park_pointer(app)
    # The buttons that need no row come back with the end of the busy state;
    # the others only if the row is still selected.
    app.wait_toolbar(["ButtonNew", "ButtonPreferences"])
    expect_selected(app, ROW)
    app.wait_toolbar(MAIN_BUTTONS)


def toolbar_view(app):
    mark = len(app.server.log())
    click_main_button(app, "ButtonView")
    viewer = app.wait_window(VIEWER_TITLE)
    if isinstance(app, LinuxApp):
        # Wine's web view shows no page; the toolkit's one asks for it.
        # (The log names the path without its query.)
        app.server.wait_request(mark, r"GET /zqc/zqcview\.php 200")
    width, height = viewer[2], viewer[3]
    click(viewer[0] + width - 100 + 40, viewer[1] + height - 30 + 11)
    app.wait_closed(VIEWER_TITLE)


def toolbar_edit(app):
    click_main_button(app, "ButtonEdit")
    editor = app.wait_window(EDITOR_TITLE)
    app.wait_focus(EDITOR_TITLE, EDITOR_RECTS, "EditShortDescription")
    shown = app.field_text(EDITOR_TITLE, EDITOR_RECTS, "EditShortDescription")
    check(shown == ROW_TITLE, "the editor opened on %r, not on %r" % (shown, ROW_TITLE))
    discard_editor(app, editor)


def toolbar_delete_no(app):
    mark = len(app.server.log())
    click_main_button(app, "ButtonDelete")
    app.wait_message("Are you sure you remove this contribution ?")
    app.answer_message(["alt+n"])
    after_action(app)
    check(not app.server.requests_since(mark, r"zqcxmlremove"), "No sent a removal")


def toolbar_copy(app):
    mark = len(app.server.log())
    click_main_button(app, "ButtonCopy")
    app.wait_message("Memory copy is complete")
    app.server.wait_request(mark, r"GET /zqc/upload/%s 200" % re.escape(ROW_HOSTFILE))
    expected = app.server.stored_file(ROW_HOSTFILE)
    copied = app.clipboard()
    check(copied.replace(b"\r\n", b"\n") == expected.replace(b"\r\n", b"\n"),
          "the clipboard holds %r, not the file's %d bytes" % (copied[:60], len(expected)))
    app.answer_message(["Return"])
    check(not os.path.exists(app.local_download(ROW_FILE)), "Copy left the downloaded file")


def toolbar_download(app):
    mark = len(app.server.log())
    click_main_button(app, "ButtonDownload")
    app.wait_message("finished downloading the file ")
    app.server.wait_request(mark, r"GET /zqc/upload/%s 200" % re.escape(ROW_HOSTFILE))
    landed = app.local_download(ROW_FILE)
    expected = app.server.stored_file(ROW_HOSTFILE)
    check(os.path.exists(landed) and open(landed, "rb").read() == expected,
          "the file did not land whole in %s" % app.downloads)
    app.answer_message(["Return"])


def toolbar_delete_yes(app):
    mark = len(app.server.log())
    click_main_button(app, "ButtonDelete")
    app.wait_message("Are you sure you remove this contribution ?")
    app.answer_message(["alt+y"])
    app.server.wait_request(mark, r"POST /zqc/zqcxmlremove\.php 200")
    app.server.wait_request(mark, r"zqcxmllist\.php")
    check(app.server.record(ROW_TITLE) is None, "the server still holds %r" % ROW_TITLE)


def case_toolbar(app):
    """A click on each button that acts on the selected row does it, and the
    row stays selected."""
    open_with_row(app)
    for name, action in [("ButtonView", toolbar_view), ("ButtonEdit", toolbar_edit),
                         ("ButtonDelete", toolbar_delete_no), ("ButtonCopy", toolbar_copy),
                         ("ButtonDownload", toolbar_download)]:
        try:
            action(app)
            after_action(app)
        except CaseFailed as failure:
            raise CaseFailed("%s: %s" % (name, failure))
    try:
        toolbar_delete_yes(app)
    except CaseFailed as failure:
        raise CaseFailed("ButtonDelete, Yes: %s" % failure)


def open_new_form(app, name, content):
    """A file to attach in the case's directory, and the editor opened on a
    new contribution with the focus in its short description."""
    upload = os.path.join(app.work, name)
    with open(upload, "wb") as source:
        source.write(content)
    open_with_row(app)
    click_main_button(app, "ButtonNew")
    editor = app.wait_window(EDITOR_TITLE)
    app.wait_focus(EDITOR_TITLE, EDITOR_RECTS, "EditShortDescription")
    return editor, upload


def case_editor_clicks(app):
    """Clicks into each field of a new contribution's form put the focus
    there, what is typed lands there, and Save sends it."""
    editor, upload = open_new_form(app, "real_input.zq", b"; typed through the editor\nDebug 1\n")

    def field(name, expected=None, dx=None):
        click(*centre(EDITOR_RECTS[name], editor, dx))
        app.wait_focus(EDITOR_TITLE, EDITOR_RECTS, expected or name)

    steps = [
        # The user field is read-only: a click sends the focus on.
        ("EditUser", lambda: (field("EditUser", "EditShortDescription"), type_text("Typed short"))),
        ("EditLongDescription", lambda: (field("EditLongDescription"), type_text("Typed long"))),
        ("EditLink", lambda: (field("EditLink", dx=300), key("End"), type_text("zorqa.example/typed"))),
        ("ButtonChooseFile", lambda: choose_file(app, editor, upload)),
        ("EditFile", lambda: (field("EditFile"), key("Home"), type_text("typed_"))),
        ("EditFileInfo", lambda: (field("EditFileInfo"), type_text("zz"))),
        ("EditTags", lambda: (field("EditTags"), type_text("typedtag"))),
        ("ComboVersion", lambda: pick_second(app, editor, "ComboVersion")),
        ("ComboCategory", lambda: pick_second(app, editor, "ComboCategory")),
        ("CheckTagLinux", lambda: field("CheckTagLinux")),
        ("CheckTagWindows", lambda: field("CheckTagWindows")),
    ]
    for name, step in steps:
        try:
            step()
        except CaseFailed as failure:
            raise CaseFailed("%s: %s" % (name, failure))
    mark = len(app.server.log())
    click(*centre(EDITOR_RECTS["ButtonSave"], editor))
    app.server.wait_request(mark, r"POST /zqc/zqcxmlcreate\.php 201")
    app.wait_message("Thank you For this contribution")
    app.answer_message(["Return"])
    stored = poll("the saved contribution in the server's store", lambda: app.server.record("Typed short"))
    expected = {"contributor": USER, "ldescription": "Typed long", "zqpostlink": "http://zorqa.example/typed",
                "file": "typed_real_input.zq", "tags": "typedtag", "zqversion": "4.60", "category": "C902",
                "tagwindow": "0", "taglinux": "1", "tagmac": "1", "has_file": 1}
    wrong = {k: stored[k] for k, v in expected.items() if stored[k] != v}
    check(not wrong, "the server stored %s; expected %s" % (wrong, {k: expected[k] for k in wrong}))
    check(app.server.stored_file(stored["hostfile"]) == open(upload, "rb").read(), "the uploaded file differs")


def case_refused_save(app):
    """A save that the server refuses (a full library) tells why and keeps
    the editor open with what was typed, and what is typed after the message
    lands in it."""
    editor, upload = open_new_form(app, "refused.zq", b"; refused by a full library\n")
    type_text("Kept short")
    choose_file(app, editor, upload)
    mark = len(app.server.log())
    click(*centre(EDITOR_RECTS["ButtonSave"], editor))
    app.server.wait_request(mark, r"POST /zqc/zqcxmlcreate\.php 507")
    app.wait_message("The server refused To save the contribution (status 507)", title=ERROR_TITLE)
    app.answer_message(["Return"], title=ERROR_TITLE)
    app.wait_window(EDITOR_TITLE)
    for name, expected in (("EditShortDescription", "Kept short"), ("EditFile", "refused.zq")):
        shown = app.field_text(EDITOR_TITLE, EDITOR_RECTS, name)
        check(shown == expected, "%s holds %r after the refusal, not %r" % (name, shown, expected))
    click(*centre(EDITOR_RECTS["EditTags"], editor))
    app.wait_focus(EDITOR_TITLE, EDITOR_RECTS, "EditTags")
    type_text("after")
    poll("the typing after the refusal in EditTags",
         lambda: app.field_text(EDITOR_TITLE, EDITOR_RECTS, "EditTags") == "after")
    check(not app.server.requests_since(mark, r"zqcupload"), "a refused create was followed by an upload")
    check(app.server.record("Kept short") is None, "the server stored the refused contribution")
    discard_editor(app, editor)


def choose_file(app, editor, path):
    before = app.windows()
    click(*centre(EDITOR_RECTS["ButtonChooseFile"], editor))
    # The requester: a window of the program besides the ones it had; it
    # takes the focus as it opens.
    poll("the file requester", lambda: app.windows() - before, timeout=10)
    app.type_file_name(path)
    key("Return")
    poll("the file requester to close", lambda: not app.windows() - before, timeout=10)
    poll("the chosen file in EditFile", lambda: app.field_text(EDITOR_TITLE, EDITOR_RECTS, "EditFile")
         == os.path.basename(path))


def case_requester_focus(app):
    """Once a file is chosen, the focus is back in the editor, on the button
    that opened the requester, so that what the user types next lands there."""
    upload = os.path.join(app.work, "real_input.zq")
    open(upload, "wb").write(b"; chosen\n")
    open_with_row(app)
    click_main_button(app, "ButtonNew")
    editor = app.wait_window(EDITOR_TITLE)
    choose_file(app, editor, upload)
    app.wait_focus(EDITOR_TITLE, EDITOR_RECTS, "ButtonChooseFile")
    discard_editor(app, editor)


def pick_second(app, editor, name):
    """Opens the drop-down list with a click and takes its second item."""
    click(*centre(EDITOR_RECTS[name], editor))
    time.sleep(0.3)
    key("Down")
    key("Return")
    app.wait_focus(EDITOR_TITLE, EDITOR_RECTS, name)


def walk_tabs(app, title, rects, start, forward, backward):
    app.wait_focus(title, rects, start)
    for keys, expected in (("Tab", forward), ("shift+Tab", backward)):
        seen = []
        for stop in expected:
            key(keys)
            try:
                app.wait_focus(title, rects, stop)
            except CaseFailed as failure:
                raise CaseFailed("%s after %s from %s: %s" % (keys, " ".join(seen) or "nothing", start, failure))
            seen.append(stop)


def discard_editor(app, editor):
    """Cancel, and No to the question whether to save."""
    click(*centre(EDITOR_RECTS["ButtonCancel"], editor))
    app.wait_message("This contribution have not been saved yet.")
    app.answer_message(["alt+n"])
    app.wait_closed(EDITOR_TITLE)


def close_preferences(app, preferences):
    click(*centre(PREFERENCES_RECTS["ButtonPrefCancel"], preferences))
    app.wait_closed(PREFERENCES_TITLE)


def tabs_case(button, title, table, first, close):
    def case(app):
        open_with_row(app)
        click_main_button(app, button)
        window = app.wait_window(title)
        forward, backward = tab_cycle(table, first)
        walk_tabs(app, title, {row[0]: row[2:] for row in table}, first, forward, backward)
        close(app, window)
        after_action(app)
    case.__doc__ = """Tab and Shift+Tab in %r go round its gadgets in the order of
    the window's table.""" % title
    return case


def case_contributor_list(app):
    """A click opens the contributor list below its box, as wide as it and no
    higher than 350 pixels; Down and Enter there choose the first
    contributor, whom the box then shows, and the list of contributions is
    refilled with no row selected."""
    app.rows = find_rows(app)
    check(app.contributor_shown() == ALL_CONTRIBUTORS, "the box shows %r" % app.contributor_shown())
    click(*centre(CONTRIBUTOR_RECT, app.main))
    shown = poll("the open contributor list", app.contributor_list)
    x, y, width, height = CONTRIBUTOR_RECT
    box = (app.main[0] + x, app.main[1] + y)
    check(shown[0] == box[0] and shown[2] == width and abs(shown[1] - (box[1] + height)) <= 1 and
          0 < shown[3] <= 350, "the list opened at %s, the box is at %s, %dx%d" % (shown, box, width, height))
    key("Down")
    key("Return")
    poll("the contributor list closed", lambda: app.contributor_list() is None)
    poll("a contributor in the box", lambda: app.contributor_shown() not in (None, ALL_CONTRIBUTORS))
    poll("the refilled list with no row selected", lambda: app.selected_rows() == [])


# What Active Accessibility tells a screen reader of the gadgets that show
# no text of their own, in English: (window, gadget, name).
ACCESSIBLE_NAMES = [
    (MAIN_TITLE, "ButtonNew", "New contribution"),
    (MAIN_TITLE, "ButtonView", "View contribution"),
    (MAIN_TITLE, "ButtonEdit", "Edit contribution"),
    (MAIN_TITLE, "ButtonDelete", "Delete contribution"),
    (MAIN_TITLE, "ButtonCopy", "Copy in memory."),
    (MAIN_TITLE, "ButtonDownload", "Download"),
    (MAIN_TITLE, "ButtonPreferences", "Preference (Ctrl+P)"),
    (MAIN_TITLE, "ButtonReload", "Reload list"),
    (MAIN_TITLE, "CheckWindows", "Window"),
    (MAIN_TITLE, "CheckLinux", "Linux"),
    (MAIN_TITLE, "CheckMac", "Mac OSX"),
    (MAIN_TITLE, "CheckStayOnTop", "Stay on top"),
    (EDITOR_TITLE, "EditLongDescription", "Detailed description"),
    (EDITOR_TITLE, "ButtonChooseFile", "Choose the file"),
    (EDITOR_TITLE, "EditFileInfo", "Full path of the file"),
    (EDITOR_TITLE, "CheckTagWindows", "Window"),
    (EDITOR_TITLE, "CheckTagLinux", "Linux"),
    (EDITOR_TITLE, "CheckTagMac", "Mac OS"),
]


def case_accessible_names(app):
    """The names that the program gives its image buttons, check boxes and
    unlabelled fields reach a screen reader (read back from another process)."""
    open_with_row(app)
    click_main_button(app, "ButtonNew")
    app.wait_window(EDITOR_TITLE)
    wrong = []
    for title, name, expected in ACCESSIBLE_NAMES:
        said = app.accessible_name(title, name)
        if said != expected:
            wrong.append("%s: %r, not %r" % (name, said, expected))
    check(not wrong, "; ".join(wrong))
    discard_editor(app, app.wait_window(EDITOR_TITLE))


def case_resize_repaint(app):
    """After a resize drag of the main window's corner, a forced repaint of
    the whole window changes no pixel: nothing stale was left on the screen."""
    window = run("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(MAIN_TITLE)).split()[0]
    extents = re.findall(r"-?\d+", run("xprop", "-id", window, "_NET_FRAME_EXTENTS"))
    left, right, top, bottom = map(int, extents[-4:]) if len(extents) >= 4 else (0, 0, 0, 0)
    x, y, width, height = app.main
    corner = (x + width + right - 2, y + height + bottom - 2)
    xdo("mousemove", "--sync", *corner)
    xdo("mousedown", "1")
    for step in range(1, 11):
        xdo("mousemove", "--sync", corner[0] + 15 * step, corner[1] + 10 * step)
    xdo("mouseup", "1")
    grown = poll("the main window to grow", lambda: (lambda a: a if a and a[2] > width else None)(
        app.window(MAIN_TITLE)), timeout=10)
    app.main = grown
    park_pointer(app)
    before = settled_screen()
    check(app.ask("repaint " + app.main_handle) == "ok", "the probe could not repaint")
    after = settled_screen()
    changed = before.differing(after, grown)
    check(changed == 0, "the repaint changed %d pixels of the %dx%d window" % (changed, grown[2], grown[3]))


CASES = {
    "toolbar": case_toolbar,
    "editor-clicks": case_editor_clicks,
    "requester-focus": case_requester_focus,
    "editor-tabs": tabs_case("ButtonNew", EDITOR_TITLE, EDITOR_TABLE, "EditShortDescription", discard_editor),
    "preferences-tabs": tabs_case("ButtonPreferences", PREFERENCES_TITLE, PREFERENCES_TABLE, "EditPrefUser",
                                  close_preferences),
    "resize-repaint": case_resize_repaint,
    "refused-save": case_refused_save,
    "contributor-list": case_contributor_list,
    "accessible-names": case_accessible_names,
}
# What a case's server is started with beyond its sample library: a library
# that is full refuses every new contribution.
SERVER_OPTIONS = {"refused-save": ["--max-contributions", "1"]}
# Linux reads the names through AT-SPI in accessibility_test.py.
WINE_ONLY = {"resize-repaint", "accessible-names"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--platform", choices=["linux", "wine"], required=True)
    parser.add_argument("--zqc", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--probe", help="zqc-probe.exe (wine)")
    parser.add_argument("--cases", default=",".join(CASES),
                        help="comma-separated, of: " + ", ".join(CASES))
    parser.add_argument("--pending", default="",
                        help="comma-separated cases left out until the fix of their known fault lands")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    args = parser.parse_args()
    for option in ("zqc", "server", "probe"):
        if getattr(args, option):
            setattr(args, option, os.path.abspath(getattr(args, option)))
    names = [n for n in args.cases.split(",") if n]
    pending = [n for n in args.pending.split(",") if n]
    unknown = [n for n in names + pending if n not in CASES]
    if unknown:
        parser.error("unknown cases: " + ", ".join(unknown))
    if args.platform == "linux":
        names = [n for n in names if n not in WINE_ONLY]
    left_out = [n for n in pending if n in names]
    for name in left_out:
        names.remove(name)
        print("real-input: left out until its fix lands: %s" % name, flush=True)

    work = tempfile.mkdtemp(prefix="zqc-real-input.")
    passed, failed = 0, 0
    app = None
    try:
        for name in names:
            started = time.monotonic()
            # Each case has a library and a program of its own: what one
            # removes or adds, the next does not see.
            case_work = os.path.join(work, name)
            os.makedirs(case_work)
            server = Server(args.server, case_work, SERVER_OPTIONS.get(name, []))
            if app is None:
                app = (LinuxApp if args.platform == "linux" else WineApp)(args, case_work, server)
            app.reset(case_work, server)
            try:
                app.start()
                CASES[name](app)
                passed += 1
                print("real-input: ok: %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
            except Exception as failure:  # noqa: BLE001 - every case is reported
                failed += 1
                detail = str(failure) if isinstance(failure, CaseFailed) else traceback.format_exc()
                print("real-input: FAILED: %s: %s" % (name, detail), flush=True)
                shot = os.path.join(case_work, "failed.png")
                subprocess.run(["import", "-window", "root", shot], timeout=20, check=False)
                print("real-input: the screen then: %s" % shot, flush=True)
            finally:
                app.stop()
                server.stop()
    finally:
        if isinstance(app, WineApp):
            app.end()
        if failed or args.keep:
            print("real-input: work directory kept: %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("real-input: %d passed, %d failed, %d left out" % (passed, failed, len(left_out)))
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(2))
    sys.exit(main())
