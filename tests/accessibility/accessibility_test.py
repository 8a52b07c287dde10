#!/usr/bin/python3
"""The built desktop program as a screen reader sees it: each case starts zqc
against a loopback zqc-server with its sample library and reads the windows
through AT-SPI (libatspi's GObject bindings) on the accessibility bus that
scripts/run-gui-test.sh --at-spi gives it.

    scripts/run-gui-test.sh --at-spi /usr/bin/python3 tests/accessibility/accessibility_test.py \\
        --zqc build/ui/app/zqc --server build/server/zqc-server [unittest arguments]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import waiting  # noqa: E402

ARGS = None
FRENCH, ENGLISH = 1, 2


def poll(what, probe, timeout=15.0, step=0.05):
    """probe()'s first true value; fails once timeout seconds have passed."""
    return waiting.poll(probe, timeout, step, lambda: AssertionError("timed out waiting for " + what))


def xdo(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], check=True, stdout=subprocess.DEVNULL)


def children(node):
    try:
        count = node.get_child_count()
    except Exception:
        return []
    return [c for c in (node.get_child_at_index(i) for i in range(count)) if c is not None]


def descendants(node, limit=200):
    """node and everything under it, except the children of a node with more
    than limit (a table's cells are read through the table)."""
    stack, found = [node], []
    while stack:
        current = stack.pop()
        found.append(current)
        below = children(current) if current.get_child_count() <= limit else []
        stack.extend(reversed(below))
    return found


def states(node):
    return node.get_state_set()


def has_state(node, state):
    return states(node).contains(state)


def relation_targets(node, relation):
    for rel in node.get_relation_set() or []:
        if rel.get_relation_type() == relation:
            return [rel.get_target(i) for i in range(rel.get_n_targets())]
    return []


class Server:
    def __init__(self, program, work):
        out_path = os.path.join(work, "server.out")
        with open(out_path, "w") as out:
            self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--data",
                                             os.path.join(work, "data"), "--seed"],
                                            stdout=out, stderr=subprocess.DEVNULL)

        def address():
            with open(out_path) as out:
                return re.findall(r"^listening on (\S+)$", out.read(), re.M)
        try:
            self.address = poll("zqc-server's address", address)[0]
        except BaseException:
            self.stop()
            raise

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(10)


class Program:
    """zqc in a directory of its own, in one language, seen through AT-SPI."""

    def __init__(self, language, theme=None, preferences=""):
        self.work = tempfile.mkdtemp(prefix="zqc-a11y.")
        self.server = self.process = None
        # Whatever fails on the way, nothing started is left behind.
        try:
            self._start(language, theme, preferences)
        except BaseException:
            self.stop()
            raise

    def _start(self, language, theme, preferences):
        self.server = Server(ARGS.server, self.work)
        with open(os.path.join(self.work, "zqc.prefs"), "wb") as prefs:
            prefs.write(("[General]\r\nPreferenceLanguage = %d\r\n%s" % (language, preferences)).encode("cp1252"))
        # The browser: a stand-in that notes the addresses it is given.
        self.opened_path = os.path.join(self.work, "opened")
        bin_dir = os.path.join(self.work, "bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "xdg-open"), "w") as opener:
            opener.write('#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' % self.opened_path)
        os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
        env = dict(os.environ, HOME=self.work, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        if theme:
            env["GTK_THEME"] = theme
        self.log_path = os.path.join(self.work, "zqc.log")
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen([ARGS.zqc, "--server", self.server.address], cwd=self.work, env=env,
                                            stdout=subprocess.DEVNULL, stderr=log)
        self.app = poll("zqc on the accessibility bus", self._application, timeout=30)
        self.main = poll("the main window's list rows", self._main_with_rows, timeout=30)

    def _application(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def _main_with_rows(self):
        window = self.window("Zorqa Contribution (")
        # The details show the top row once the list has its rows.
        if window and any(n.get_role() == Atspi.Role.LABEL and n.get_name() and self.in_details(n)
                          for n in descendants(window)):
            return window
        return None

    def in_details(self, node):
        x, y = self.place(node)
        return 195 <= x < 795 and 425 <= y < 570

    def window(self, title_start):
        for window in children(self.app):
            try:
                if window.get_name().startswith(title_start) and has_state(window, Atspi.StateType.SHOWING):
                    return window
            except Exception:
                continue
        return None

    @staticmethod
    def place(node):
        """The top-left corner of node in its window's inner area."""
        extents = node.get_extents(Atspi.CoordType.WINDOW)
        return extents.x, extents.y

    def at(self, window, role, x, y):
        """The gadget of that role whose top-left corner is x, y in window's
        inner area (a check box may be drawn a few pixels larger than its place)."""
        found = [n for n in descendants(window) if n.get_role() == role and self._near(self.place(n), (x, y))]
        if not found:
            raise AssertionError("no %s at %d, %d" % (role.value_nick, x, y))
        return found[0]

    @staticmethod
    def _near(place, wanted):
        return abs(place[0] - wanted[0]) <= 3 and abs(place[1] - wanted[1]) <= 3

    def opened(self):
        """The addresses handed to the browser so far."""
        try:
            with open(self.opened_path) as opened:
                return opened.read().split()
        except FileNotFoundError:
            return []

    def click(self, node):
        """A real click in the middle of node."""
        extents = node.get_extents(Atspi.CoordType.SCREEN)
        xdo("mousemove", "--sync", extents.x + extents.width // 2, extents.y + extents.height // 2)
        xdo("click", "1")

    def click_at(self, x, y):
        """A real click at x, y of the main window's inner area."""
        # The frame's own place in window coordinates is its frame's offset.
        screen = self.main.get_extents(Atspi.CoordType.SCREEN)
        window = self.main.get_extents(Atspi.CoordType.WINDOW)
        xdo("mousemove", "--sync", screen.x - window.x + x, screen.y - window.y + y)
        xdo("click", "1")

    def focused(self):
        """The focused gadget of the main window, or None."""
        for node in descendants(self.main):
            if has_state(node, Atspi.StateType.FOCUSED):
                return node
        return None

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        if self.server is not None:
            self.server.stop()
        shutil.rmtree(self.work, ignore_errors=True)


# The main window's gadgets that a screen reader names: (x, y) of the gadget
# in the inner area, its role, its name in French and in English.
PUSH_BUTTON, CHECK_BOX = Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX
MAIN_GADGETS = [
    (10, 5, PUSH_BUTTON, "Nouvelle contribution", "New contribution"),
    (35, 5, PUSH_BUTTON, "Visualiser une contribution", "View contribution"),
    (60, 5, PUSH_BUTTON, "Editer contribution", "Edit contribution"),
    (85, 5, PUSH_BUTTON, "Supprimer une contribution", "Delete contribution"),
    (110, 5, PUSH_BUTTON, "Copier en m\xe9moire.", "Copy in memory."),
    (135, 5, PUSH_BUTTON, "T\xe9l\xe9charger", "Download"),
    (160, 5, PUSH_BUTTON, "Preference (Ctrl+P)", "Preference (Ctrl+P)"),
    (195, 45, PUSH_BUTTON, "Recharger la liste", "Reload list"),
    (21, 79, CHECK_BOX, "Window", "Window"),
    (21, 103, CHECK_BOX, "Linux", "Linux"),
    (21, 127, CHECK_BOX, "Mac OSX", "Mac OSX"),
    (10, 575, CHECK_BOX, "Toujours visible", "Stay on top"),
    (195, 425, Atspi.Role.PANEL, "D\xe9tails de la contribution", "Contribution details"),
    (10, 45, Atspi.Role.LABEL, "Syst\xe9me d'exploitation", "Operating System."),
    (10, 160, Atspi.Role.LABEL, "Contributeurs", "Contributors"),
    (10, 219, Atspi.Role.LABEL, "Cat\xe9gories", "Cat\xe9gories"),
    (220, 45, Atspi.Role.LABEL, "Derni\xe9res contributions :", "Last contributions :"),
    (30, 574, Atspi.Role.LABEL, "Toujours visible", "Stay on top"),
]


class MainWindowInBothLanguages(unittest.TestCase):
    def test_gadgets_have_their_roles_and_names(self):
        for language, column in ((FRENCH, 3), (ENGLISH, 4)):
            program = Program(language)
            try:
                for gadget in MAIN_GADGETS:
                    x, y, role = gadget[:3]
                    with self.subTest(language=language, gadget=gadget[column]):
                        node = program.at(program.main, role, x, y)
                        self.assertEqual(node.get_name(), gadget[column])
                        # A check box's label is the one a reader names it by.
                        if role == CHECK_BOX:
                            labels = relation_targets(node, Atspi.RelationType.LABELLED_BY)
                            self.assertEqual([label.get_name() for label in labels], [gadget[column]])
            finally:
                program.stop()


def child_processes():
    """The live processes that this test started."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == os.getpid() and fields[0] != "Z":
            found.append(int(entry))
    return found


class Harness(unittest.TestCase):
    def test_a_program_that_does_not_start_leaves_nothing_behind(self):
        missing = os.path.join(tempfile.gettempdir(), "zqc-a11y-no-such-program")
        before = set(child_processes())
        work_dirs = set(os.listdir(tempfile.gettempdir()))
        original, ARGS.zqc = ARGS.zqc, missing
        try:
            with self.assertRaises(FileNotFoundError):
                Program(ENGLISH)
        finally:
            ARGS.zqc = original
        self.assertEqual(set(child_processes()) - before, set())
        self.assertEqual({d for d in set(os.listdir(tempfile.gettempdir())) - work_dirs
                          if d.startswith("zqc-a11y.")}, set())


class CategoryList(unittest.TestCase):
    def test_is_a_table_of_named_rows(self):
        program = Program(ENGLISH)
        try:
            table = program.at(program.main, Atspi.Role.TABLE, 11, 245)
            cells = [c for c in children(table) if c.get_role() == Atspi.Role.TABLE_CELL]
            self.assertEqual(Atspi.Table.get_n_rows(table), len(cells))
            self.assertRegex(cells[0].get_name(), r"^Alls \(\d+\)$")
            self.assertRegex(cells[1].get_name(), r"^Code Only  \(\d+\)$")
        finally:
            program.stop()


class ContributorList(unittest.TestCase):
    """The contributor filter: a drop-down list of one Tab stop whose list
    opens below its box, 350 pixels high."""

    def test_opens_below_its_box_and_a_choice_refills_the_list(self):
        program = Program(ENGLISH)
        self.addCleanup(program.stop)
        combo = program.at(program.main, Atspi.Role.COMBO_BOX, 10, 184)
        self.assertEqual(combo.get_name(), "Alls")
        table = program.at(program.main, Atspi.Role.TABLE, 195, 95)
        every = Atspi.Table.get_n_rows(table)
        focus = Events("object:state-changed:focused")
        self.addCleanup(focus.stop)
        program.click(combo)
        menu = poll("the open list", lambda: next((n for n in children(combo) if n.get_role() == Atspi.Role.MENU
                                                   and has_state(n, Atspi.StateType.SHOWING)), None))
        box = combo.get_extents(Atspi.CoordType.SCREEN)
        shown = menu.get_extents(Atspi.CoordType.SCREEN)
        self.assertEqual((shown.x, shown.width), (box.x, box.width))
        self.assertLessEqual(abs(shown.y - (box.y + box.height)), 1)
        # The sample library's nine rows fit in less than the 350 pixels that
        # the editor's longer lists fill: the list is as high as they are.
        items = [n for n in children(menu) if n.get_role() == Atspi.Role.MENU_ITEM]
        self.assertLessEqual(shown.height, 350)
        for item in items:
            place = item.get_extents(Atspi.CoordType.SCREEN)
            self.assertTrue(shown.y <= place.y and place.y + place.height <= shown.y + shown.height, item.get_name())
        names = [n.get_name() for n in items]
        self.assertEqual(names[0], "Alls")
        key("Down")
        key("Return")
        poll("the list closed", lambda: not has_state(menu, Atspi.StateType.SHOWING))
        poll("the list refilled", lambda: 0 < Atspi.Table.get_n_rows(table) < every)
        self.assertEqual(combo.get_name(), names[1])
        self.assertEqual({row_texts(table, r)[3] for r in range(Atspi.Table.get_n_rows(table))}, {names[1]})
        # The list holds the focus as one gadget: the next Tab leaves it for
        # the categories.
        focus.wait("the focus in the contributor list", lambda e: e.detail1 == 1 and gadget_of(e.source) == combo)
        categories = program.at(program.main, Atspi.Role.TABLE, 11, 245)
        key("Tab")
        focus.wait("the focus on the categories", lambda e: e.detail1 == 1 and e.source == categories)
        log = program.log()
        self.assertNotRegex(log, r"Gtk-(CRITICAL|WARNING)")


def key(*keys):
    xdo("key", "--clearmodifiers", *keys)


class Events:
    """The AT-SPI events of some kinds that the program raises from now on."""

    def __init__(self, *kinds):
        self.seen = []
        self.listener = Atspi.EventListener.new(self.seen.append)
        self.kinds = kinds
        for kind in kinds:
            self.listener.register(kind)

    def wait(self, what, matches, timeout=5.0):
        """The first event seen that matches, reading the bus meanwhile."""
        context = GLib.MainContext.default()

        def probe():
            while context.iteration(False):
                pass
            return next((event for event in self.seen if matches(event)), None)
        return poll(what, probe, timeout)

    def stop(self):
        for kind in self.kinds:
            self.listener.deregister(kind)


def row_texts(table, row):
    return [Atspi.Table.get_accessible_at(table, row, column).get_name() for column in range(5)]


def selected(table, row):
    return has_state(Atspi.Table.get_accessible_at(table, row, 0), Atspi.StateType.SELECTED)


class ContributionList(unittest.TestCase):
    """The list of contributions, read as a table."""

    HEADERS = {FRENCH: ["Date", "Z.Q. Version", "Description", "Contributeur", "Cat\xe9gorie"],
               ENGLISH: ["Date", "Z.Q. Version", "Description", "Contributor", "Category"]}
    PICTURES = {FRENCH: {"code", "archive", "PDF", "fichier d'aide", "lien", ""},
                ENGLISH: {"code", "archive", "PDF", "help file", "link", ""}}

    def start(self, language=ENGLISH):
        self.program = Program(language)
        self.addCleanup(self.program.stop)
        self.table = self.program.at(self.program.main, Atspi.Role.TABLE, 195, 95)
        return self.table

    def test_is_a_table_of_its_rows_with_headers_and_cell_texts(self):
        for language, name in ((FRENCH, "Derni\xe9res contributions :"), (ENGLISH, "Last contributions :")):
            with self.subTest(language=language):
                table = self.start(language)
                self.assertEqual(table.get_name(), name)
                rows = Atspi.Table.get_n_rows(table)
                self.assertGreater(rows, 10)
                self.assertEqual(Atspi.Table.get_n_columns(table), 5)
                self.assertEqual(table.get_child_count(), rows * 5)
                self.assertEqual([Atspi.Table.get_column_header(table, c).get_name() for c in range(5)],
                                 self.HEADERS[language])
                # The top row is selected at start and shown in the details.
                date, version, description, contributor, category = row_texts(table, 0)
                self.assertRegex(date, r"^\d\d \d\d \d{4} \(\d\d:\d\d\)$")
                self.assertTrue(selected(table, 0))
                self.assertEqual(Atspi.Table.get_selected_rows(table), [0])
                titles = [n.get_name() for n in descendants(self.program.main)
                          if n.get_role() == Atspi.Role.LABEL and self.program.in_details(n)]
                self.assertTrue(titles[0].startswith(description + " ("), titles)
                self.assertFalse(selected(table, 1))
                last = Atspi.Table.get_accessible_at(table, rows - 1, 0)
                self.assertIsNotNone(last)
                self.assertIsNone(Atspi.Table.get_accessible_at(table, rows, 0))
                # The picture of each row, named by its kind.
                pictures = {Atspi.Table.get_accessible_at(table, r, 0).get_description() for r in range(rows)}
                self.assertLessEqual(pictures, self.PICTURES[language])
                self.assertIn("code", pictures)
                self.program.stop()

    def test_a_click_and_down_select_a_row_and_tell_the_reader(self):
        table = self.start()
        events = Events("object:active-descendant-changed", "object:selection-changed")
        self.addCleanup(events.stop)
        self.program.click(Atspi.Table.get_accessible_at(table, 2, 2))
        poll("row 2 selected", lambda: selected(table, 2))
        self.assertFalse(selected(table, 0))
        self.assertEqual(Atspi.Table.get_selected_rows(table), [2])
        events.wait("the selection event", lambda e: e.type == "object:selection-changed")
        third = row_texts(table, 3)
        key("Down")
        poll("row 3 selected", lambda: selected(table, 3))
        self.assertEqual(Atspi.Table.get_selected_rows(table), [3])
        cell = events.wait("the reader told of row 3", lambda e: e.type == "object:active-descendant-changed"
                           and e.any_data is not None and e.any_data.get_name() == third[0]).any_data
        self.assertEqual(Atspi.Table.get_row_at_index(table, cell.get_index_in_parent()), 3)
        self.assertTrue(has_state(cell, Atspi.StateType.FOCUSED))

    def test_after_a_refill_the_first_down_selects_the_top_row(self):
        table = self.start()
        categories = self.program.at(self.program.main, Atspi.Role.TABLE, 11, 245)
        Atspi.Table.add_row_selection(categories, 1)  # Code Only
        poll("the refilled list without selection", lambda: Atspi.Table.get_selected_rows(table) == [])
        self.program.click(Atspi.Table.get_accessible_at(table, 0, 2))
        poll("row 0 selected", lambda: selected(table, 0))
        Atspi.Table.add_row_selection(categories, 0)  # Alls
        poll("the refilled list without selection", lambda: Atspi.Table.get_selected_rows(table) == [])
        Atspi.Component.grab_focus(table)
        poll("the focus in the list", lambda: has_state(table, Atspi.StateType.FOCUSED))
        key("Down")
        poll("row 0 selected", lambda: Atspi.Table.get_selected_rows(table) == [0])


def luminance(rgb):
    """WCAG relative luminance of an sRGB colour."""
    def channel(value):
        value /= 255.0
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


class Screenshot:
    """A window's inner area as it is on the screen (the main window's unless told)."""

    def __init__(self, program, of=None):
        of = of or program.main
        screen = of.get_extents(Atspi.CoordType.SCREEN)
        window = of.get_extents(Atspi.CoordType.WINDOW)
        self.left, self.top = screen.x - window.x, screen.y - window.y
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
        fields = ppm.split(maxsplit=4)
        assert fields[0] == b"P6" and fields[3] == b"255", fields[:4]
        self.width = int(fields[1])
        self.pixels = fields[4]

    def pixel(self, x, y):
        at = ((self.top + y) * self.width + self.left + x) * 3
        return tuple(self.pixels[at:at + 3])

    def strongest_contrast(self, x, y, width, height, background):
        """The contrast to background of the pixel of that area that stands out most from it."""
        return max(contrast(self.pixel(x + i, y + j), background) for i in range(width) for j in range(height))


# Where the main window fixes the background and writes text on it: the
# area (x, y, width, height) of the inner area, and its background.
WHITE, OS_BOX, CATEGORIES, DETAILS = (255, 255, 255), (248, 231, 182), (253, 253, 183), (255, 255, 225)
TEXT_ON_FIXED_BACKGROUNDS = [
    ("LabelOS", (10, 45, 180, 22), WHITE),
    ("LabelWindows", (39, 77, 100, 22), OS_BOX),
    ("LabelMac", (39, 125, 100, 22), OS_BOX),
    ("LabelContributors", (10, 160, 180, 22), WHITE),
    ("LabelCategories", (10, 219, 160, 23), WHITE),
    ("ListCategories rows", (14, 248, 150, 60), CATEGORIES),
    ("LabelLast", (220, 45, 150, 22), WHITE),
    ("DetailsTitle", (206, 446, 400, 22), DETAILS),
    ("DetailsText", (206, 472, 400, 20), DETAILS),
    ("LabelStayOnTop", (30, 574, 150, 22), WHITE),
]


class DarkTheme(unittest.TestCase):
    def test_text_on_the_fixed_backgrounds_stays_readable(self):
        program = Program(ENGLISH, theme="Adwaita:dark")
        self.addCleanup(program.stop)
        # The pointer away from the window, whose gadgets would show it.
        xdo("mousemove", 0, 0)
        time.sleep(0.5)
        shot = Screenshot(program)
        for name, (x, y, width, height), background in TEXT_ON_FIXED_BACKGROUNDS:
            with self.subTest(gadget=name):
                self.assertEqual(shot.pixel(x + width - 2, y + height // 2), background)
                self.assertGreaterEqual(shot.strongest_contrast(x, y, width, height, background), 4.5)


def focus_ring(with_focus, without_focus, area):
    """The pixels of area that the focus changes, and the strongest contrast of
    one of them to the area's main colour around it."""
    x, y, width, height = area
    places = [(x + i, y + j) for i in range(width) for j in range(height)]
    counts = {}
    for place in places:
        counts[with_focus.pixel(*place)] = counts.get(with_focus.pixel(*place), 0) + 1
    surroundings = max(counts, key=counts.get)
    changed = [with_focus.pixel(*place) for place in places if with_focus.pixel(*place) != without_focus.pixel(*place)]
    return len(changed), max((contrast(pixel, surroundings) for pixel in changed), default=1.0)


class KeyboardFocus(unittest.TestCase):
    def test_the_focus_shows_on_the_list_the_details_and_the_toolbar(self):
        program = Program(ENGLISH)
        self.addCleanup(program.stop)
        xdo("mousemove", 0, 0)
        table = program.at(program.main, Atspi.Role.TABLE, 195, 95)
        details = program.at(program.main, Atspi.Role.PANEL, 195, 425)
        new = program.at(program.main, PUSH_BUTTON, 10, 5)
        poll("the focus in the list", lambda: has_state(table, Atspi.StateType.FOCUSED))
        time.sleep(0.3)
        in_list = Screenshot(program)
        key("Tab")
        poll("the focus in the details", lambda: has_state(details, Atspi.StateType.FOCUSED))
        time.sleep(0.3)
        in_details = Screenshot(program)
        for _ in range(2):
            key("Tab")
        poll("the focus on New", lambda: has_state(new, Atspi.StateType.FOCUSED))
        time.sleep(0.3)
        on_new = Screenshot(program)
        for name, area, focused, other in (("the list's top row", (195, 95, 585, 22), in_list, in_details),
                                           ("the details", (195, 425, 585, 130), in_details, in_list),
                                           ("ButtonNew", (10, 5, 24, 24), on_new, in_details)):
            with self.subTest(gadget=name):
                count, strongest = focus_ring(focused, other, area)
                self.assertGreater(count, 40)
                self.assertGreaterEqual(strongest, 3.0)


USER = "[Contributor]\r\nPreferenceUser = Ann\r\nPreferencePassword = ann-pw\r\n"
TEXT, COMBO_BOX = Atspi.Role.TEXT, Atspi.Role.COMBO_BOX

# The editor's gadgets that take the focus, in the order of Tab: (x, y) in the
# inner area, role, and the name a screen reader gives it (its own or its
# label's) in French and in English.
EDITOR_GADGETS = [
    (180, 20, TEXT, "Utilisateur", "User"),
    (180, 50, COMBO_BOX, "Zorqa Version", "Zorqa Version"),
    (180, 80, COMBO_BOX, "Cat\xe9gorie", "Category"),
    (20, 140, TEXT, "Description", "Description"),
    (21, 166, TEXT, "Description d\xe9taill\xe9e", "Detailed description"),
    (90, 295, TEXT, "Lien", "Link"),
    (180, 330, TEXT, "Fichier (Max 1Mo)", "File (Max 1Mo)"),
    (150, 330, PUSH_BUTTON, "Choisir le fichier", "Choose the file"),
    (180, 355, TEXT, "Chemin complet du fichier", "Full path of the file"),
    (180, 380, TEXT, "Tags", "Tags"),
    (20, 450, CHECK_BOX, "Window", "Window"),
    (150, 450, CHECK_BOX, "Linux", "Linux"),
    (280, 450, CHECK_BOX, "Mac OS", "Mac OS"),
    (280, 480, PUSH_BUTTON, "Sauvegarder", "Save"),
    (380, 480, PUSH_BUTTON, "Abandonner", "Cancel"),
]
EDITOR_TITLES = {FRENCH: "Ajout d'une contribution", ENGLISH: "Add a new contribution"}


def spoken_name(node):
    """What a screen reader calls node: its labels' text, else its name (a
    drop-down list's name is its item)."""
    return " ".join(label.get_name() for label in
                    relation_targets(node, Atspi.RelationType.LABELLED_BY)) or node.get_name()


def gadget_of(node):
    """The gadget node belongs to: a drop-down list keeps its focus in a
    button inside it."""
    found = node
    while found is not None and found.get_role() not in (Atspi.Role.COMBO_BOX, Atspi.Role.FRAME):
        found = found.get_parent()
    return found if found is not None and found.get_role() == Atspi.Role.COMBO_BOX else node


class Editor(unittest.TestCase):
    """The contribution editor, opened with New, as a screen reader and the
    keyboard reach it."""

    def open(self, language=ENGLISH, theme=None):
        self.program = Program(language, theme=theme, preferences=USER)
        self.addCleanup(self.program.stop)
        Atspi.Action.do_action(self.program.at(self.program.main, PUSH_BUTTON, 10, 5), 0)
        self.editor = poll("the editor", lambda: self.program.window(EDITOR_TITLES[language]))
        self.focus = Events("object:state-changed:focused")
        self.addCleanup(self.focus.stop)
        poll("the focus in the short description", lambda: self.focused() == self.gadget(EDITOR_GADGETS[3]))
        return self.editor

    def finish(self):
        """Ends the program; every gadget drawn at its size, the toolkit
        complained of none in its log."""
        log = self.program.log()
        self.program.stop()
        self.assertNotRegex(log, r"Gtk-(CRITICAL|WARNING)")

    def gadget(self, row):
        x, y, role = row[:3]
        return self.program.at(self.editor, role, x, y)

    def focused(self):
        """The gadget that the last focus event went to."""
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        gained = [e.source for e in self.focus.seen if e.detail1 == 1]
        return gadget_of(gained[-1]) if gained else None

    def test_gadgets_have_their_roles_and_names(self):
        for language, column in ((FRENCH, 3), (ENGLISH, 4)):
            with self.subTest(language=language):
                editor = self.open(language)
                for row in EDITOR_GADGETS:
                    with self.subTest(gadget=row[column]):
                        self.assertEqual(spoken_name(self.gadget(row)), row[column])
                # A check box is named by the label beside it, both ways.
                for row in EDITOR_GADGETS[10:13]:
                    box = self.gadget(row)
                    self.assertEqual([label.get_name() for label in
                                      relation_targets(box, Atspi.RelationType.LABELLED_BY)], [row[column]])
                # Nothing that takes the focus goes unnamed.
                unnamed = [n.get_role().value_nick for n in descendants(editor)
                           if has_state(n, Atspi.StateType.FOCUSABLE) and has_state(n, Atspi.StateType.SHOWING)
                           and n.get_role() != Atspi.Role.MENU_ITEM and not spoken_name(n)]
                self.assertEqual(unnamed, [])
                self.finish()

    def test_tab_and_shift_tab_visit_the_table_in_its_order(self):
        self.open()
        # From the short description on, round to the user field, which
        # sends the focus on to the short description.
        for row in EDITOR_GADGETS[4:] + EDITOR_GADGETS[3:4]:
            key("Tab")
            poll("the focus on " + row[4], lambda: self.focused() == self.gadget(row))
        for row in (EDITOR_GADGETS[2], EDITOR_GADGETS[1]):
            key("shift+Tab")
            poll("the focus back on " + row[4], lambda: self.focused() == self.gadget(row))
        self.finish()

    def test_a_list_opens_below_its_box_350_pixels_high(self):
        self.open()
        key("shift+Tab")
        combo = self.gadget(EDITOR_GADGETS[2])
        poll("the focus on the categories", lambda: self.focused() == combo)
        key("space")
        menu = poll("the open list", lambda: next((n for n in children(combo) if n.get_role() == Atspi.Role.MENU
                                                   and has_state(n, Atspi.StateType.SHOWING)), None))
        box = combo.get_extents(Atspi.CoordType.SCREEN)
        shown = menu.get_extents(Atspi.CoordType.SCREEN)
        self.assertEqual((shown.x, shown.width, shown.height), (box.x, box.width, 350))
        self.assertLessEqual(abs(shown.y - (box.y + box.height)), 1)
        key("Escape")
        poll("the list closed", lambda: not has_state(menu, Atspi.StateType.SHOWING))
        self.finish()

    # Where the editor writes text on the white it fixes: (x, y, width, height)
    # in the inner area; the user field's inside, left of its border.
    TEXT_ON_WHITE = [
        ("LabelUser", (10, 20, 100, 22)),
        ("LabelVersion", (10, 50, 160, 22)),
        ("LabelCategory", (10, 80, 160, 22)),
        ("LabelDescription", (10, 105, 150, 22)),
        ("LabelLink", (20, 298, 70, 22)),
        ("LabelFile", (10, 330, 135, 22)),
        ("LabelTags", (10, 380, 160, 22)),
        ("LabelCompatibility", (10, 413, 300, 22)),
        ("LabelTagWindows", (45, 448, 100, 22)),
        ("LabelTagLinux", (175, 448, 100, 22)),
        ("LabelTagMac", (305, 448, 100, 22)),
        ("EditUser", (184, 23, 270, 16)),
    ]

    def test_text_on_the_white_stays_readable_in_a_dark_look(self):
        editor = self.open(theme="Adwaita:dark")
        xdo("mousemove", 0, 0)
        time.sleep(0.5)
        shot = Screenshot(self.program, editor)
        for name, (x, y, width, height) in self.TEXT_ON_WHITE:
            with self.subTest(gadget=name):
                self.assertEqual(shot.pixel(x + width - 2, y + height // 2), WHITE)
                self.assertGreaterEqual(shot.strongest_contrast(x, y, width, height, WHITE), 4.5)
        self.finish()

    def test_the_focus_shows_on_every_gadget(self):
        editor = self.open()
        xdo("mousemove", 0, 0)

        def shot_on(row):
            poll("the focus on " + row[4], lambda: self.focused() == self.gadget(row))
            time.sleep(0.3)
            return Screenshot(self.program, editor)

        def ring(row, focused, other):
            place = self.gadget(row).get_extents(Atspi.CoordType.WINDOW)
            return focus_ring(focused, other, (place.x - 2, place.y - 2, place.width + 4, place.height + 4))

        on_short = shot_on(EDITOR_GADGETS[3])
        before = on_short
        rings = []
        for row in EDITOR_GADGETS[4:]:
            key("Tab")
            shot = shot_on(row)
            rings.append((row, ring(row, shot, before)))
            before = shot
        key("Tab")
        shot_on(EDITOR_GADGETS[3])
        for row in (EDITOR_GADGETS[2], EDITOR_GADGETS[1]):
            key("shift+Tab")
            rings.append((row, ring(row, shot_on(row), on_short)))
        for row, (count, strongest) in rings:
            with self.subTest(gadget=row[4]):
                self.assertGreater(count, 20)
                self.assertGreaterEqual(strongest, 3.0)
        self.finish()

    def test_the_file_requester_has_a_title(self):
        for language, title in ((FRENCH, "Ouvrir"), (ENGLISH, "Open")):
            with self.subTest(language=language):
                self.open(language)
                self.program.click(self.gadget(EDITOR_GADGETS[7]))
                requester = poll("the requester", lambda: next(
                    (w for w in children(self.program.app) if w.get_role() == Atspi.Role.FILE_CHOOSER
                     and has_state(w, Atspi.StateType.SHOWING)), None))
                self.assertEqual(requester.get_name(), title)
                key("Escape")
                poll("the requester closed", lambda: not has_state(requester, Atspi.StateType.SHOWING))
                self.assertEqual(Atspi.Text.get_text(self.gadget(EDITOR_GADGETS[8]), 0, -1), "")
                self.finish()


class DetailsLink(unittest.TestCase):
    """A Link contribution's address in the details."""

    def setUp(self):
        self.program = Program(ENGLISH)
        self.addCleanup(self.program.stop)
        program = self.program
        table = program.at(program.main, Atspi.Role.TABLE, 11, 245)
        cells = [c for c in children(table) if c.get_role() == Atspi.Role.TABLE_CELL]
        link_row = [i for i, c in enumerate(cells) if re.match(r"^Link \(\d+\)$", c.get_name())][0]
        Atspi.Table.add_row_selection(table, link_row)
        # The first row of the refilled list, and the link it shows.
        time.sleep(0.3)
        program.click_at(300, 103)
        self.link = poll("the details link", lambda: [n for n in descendants(program.main)
                                                       if n.get_role() == Atspi.Role.LINK and program.in_details(n)])[0]

    def test_is_a_link_named_by_its_address_with_a_click_action(self):
        self.assertRegex(self.link.get_name(), r"^https?://")
        self.assertEqual(Atspi.Action.get_n_actions(self.link), 1)
        with warnings.catch_warnings():
            # Its successor is not in every libatspi's bindings.
            warnings.simplefilter("ignore", DeprecationWarning)
            self.assertEqual(Atspi.Action.get_action_name(self.link, 0), "click")
        Atspi.Action.do_action(self.link, 0)
        poll("the browser", self.program.opened)
        self.assertEqual(self.program.opened(), [self.link.get_name()])

    def test_a_click_opens_it_and_leaves_the_focus_in_the_list(self):
        focus_before = self.program.focused()
        self.program.click(self.link)
        poll("the browser", self.program.opened)
        self.assertEqual(self.program.opened(), [self.link.get_name()])
        self.assertFalse(has_state(self.link, Atspi.StateType.FOCUSED))
        self.assertEqual(self.program.focused(), focus_before)

    def test_tab_reaches_it_and_enter_and_space_open_it(self):
        for _ in range(4):
            if has_state(self.link, Atspi.StateType.FOCUSED):
                break
            key("Tab")
            time.sleep(0.2)
        self.assertTrue(has_state(self.link, Atspi.StateType.FOCUSED))
        address = self.link.get_name()
        key("Return")
        poll("the browser", lambda: len(self.program.opened()) == 1)
        key("space")
        poll("the browser again", lambda: len(self.program.opened()) == 2)
        self.assertEqual(self.program.opened(), [address, address])


class SecondaryWindow(unittest.TestCase):
    """A window that the main window opens, read as a screen reader and the
    keyboard reach it; GADGETS: (x, y) in its inner area, role, and the name
    a screen reader gives it in French and in English, in the order of Tab
    (the labels, which take no focus, last)."""

    GADGETS = []

    def open_window(self, language, theme=None):
        """Starts the program and gives the window, opened by real input."""
        raise NotImplementedError

    def start(self, language=ENGLISH, theme=None):
        self.program = Program(language, theme=theme, preferences=USER)
        self.addCleanup(self.program.stop)
        self.focus = Events("object:state-changed:focused")
        self.addCleanup(self.focus.stop)
        self.window = self.open_window(language)
        return self.window

    # As the editor's: the end with its log's check, the last focus event's gadget.
    finish = Editor.finish
    focused = Editor.focused

    def gadget(self, row):
        x, y, role = row[:3]
        return self.program.at(self.window, role, x, y)

    def focusable(self):
        return [row for row in self.GADGETS if row[2] != Atspi.Role.LABEL]

    def check_names(self):
        for language, column in ((FRENCH, 3), (ENGLISH, 4)):
            with self.subTest(language=language):
                window = self.start(language)
                for row in self.GADGETS:
                    with self.subTest(gadget=row[column]):
                        # A wrapped label's name holds its line break.
                        self.assertEqual(spoken_name(self.gadget(row)).replace("\n", " "), row[column])
                unnamed = [n.get_role().value_nick for n in descendants(window)
                           if has_state(n, Atspi.StateType.FOCUSABLE) and has_state(n, Atspi.StateType.SHOWING)
                           and n.get_role() != Atspi.Role.MENU_ITEM and not n.get_name() and not spoken_name(n)]
                self.assertEqual(unnamed, [])
                self.finish()

    def check_text_readable_in_a_dark_look(self, areas):
        """areas: (name, (x, y, width, height)) where the window writes text on its white."""
        window = self.start(theme="Adwaita:dark")
        xdo("mousemove", 0, 0)
        time.sleep(0.5)
        shot = Screenshot(self.program, window)
        for name, (x, y, width, height) in areas:
            with self.subTest(gadget=name):
                self.assertEqual(shot.pixel(x + width - 2, y + height // 2), WHITE)
                self.assertGreaterEqual(shot.strongest_contrast(x, y, width, height, WHITE), 4.5)
        self.finish()
        return shot

    def shot_on(self, row):
        """A screenshot once the focus is on row's gadget."""
        poll("the focus on " + row[4], lambda: self.focused() == self.gadget(row))
        time.sleep(0.3)
        return Screenshot(self.program, self.window)

    def ring(self, row, focused, other):
        place = self.gadget(row).get_extents(Atspi.CoordType.WINDOW)
        return focus_ring(focused, other, (place.x - 2, place.y - 2, place.width + 4, place.height + 4))

    def check_focus_rings(self, rows):
        """Tab from rows[0] through the others and round to it again: each
        shows a ring of at least 3:1 against what surrounds it."""
        xdo("mousemove", 0, 0)
        before = self.shot_on(rows[0])
        rings = []
        for row in rows[1:] + rows[:1]:
            key("Tab")
            shot = self.shot_on(row)
            rings.append((row, self.ring(row, shot, before)))
            before = shot
        for row, (count, strongest) in rings:
            with self.subTest(gadget=row[4]):
                self.assertGreater(count, 20)
                self.assertGreaterEqual(strongest, 3.0)


PASSWORD_TEXT, LABEL = Atspi.Role.PASSWORD_TEXT, Atspi.Role.LABEL
PREFERENCES_GADGETS = [
    (180, 30, TEXT, "Utilisateur", "User"),
    (180, 60, PASSWORD_TEXT, "Mot de passe", "Password"),
    (180, 90, TEXT, "Enregistrer sous", "Save as"),
    (435, 90, PUSH_BUTTON, "Choisir le dossier", "Choose the folder"),
    (180, 120, COMBO_BOX, "Langue", "language"),
    (180, 150, TEXT, "Nombre de contributions affich\xe9es (0 : Tous)", "Total contributions posted (0 ; Alls)"),
    (280, 250, PUSH_BUTTON, "Enregistrer", "Save"),
    (380, 250, PUSH_BUTTON, "Abandonner", "Cancel"),
    (10, 30, LABEL, "Utilisateur", "User"),
    (10, 60, LABEL, "Mot de passe", "Password"),
    (10, 90, LABEL, "Enregistrer sous", "Save as"),
    (10, 120, LABEL, "Langue", "language"),
    (10, 150, LABEL, "Nombre de contributions affich\xe9es (0 : Tous)", "Total contributions posted (0 ; Alls)"),
]


class PreferencesWindow(SecondaryWindow):
    """The preferences window, opened with ButtonPreferences."""

    GADGETS = PREFERENCES_GADGETS

    def open_window(self, language):
        self.program.click(self.program.at(self.program.main, PUSH_BUTTON, 160, 5))
        window = poll("the preferences window", lambda: self.program.window("Preference"))
        poll("the focus in the user field", lambda: self.focused() == self.program.at(window, TEXT, 180, 30))
        return window

    def test_gadgets_have_their_roles_and_names(self):
        self.check_names()

    def test_the_language_list_and_the_choose_button_show_their_text_whole(self):
        window = self.start()
        xdo("mousemove", 0, 0)
        time.sleep(0.3)
        shot = Screenshot(self.program, window)

        def ink_rows(x, y, width, height):
            """The rows of that area that hold text: pixels of 3:1 or more
            against the area's background at its top-left corner inside."""
            background = shot.pixel(x, y)
            return [j for j in range(y, y + height)
                    if any(contrast(shot.pixel(i, j), background) >= 3 for i in range(x, x + width))]
        # "English" from the top of its capital to the foot of its g, inside the box.
        english = ink_rows(184, 123, 60, 17)
        self.assertGreaterEqual(len(english), 12, english)
        # The "..." caption, in its button.
        self.assertTrue(ink_rows(438, 93, 18, 16))
        self.finish()

    def test_text_on_the_white_stays_readable_in_a_dark_look(self):
        self.check_text_readable_in_a_dark_look([
            ("LabelPrefUser", (10, 30, 100, 22)), ("LabelPrefPassword", (10, 60, 100, 22)),
            ("LabelPrefTempDir", (10, 90, 150, 22)), ("LabelPrefLanguage", (10, 120, 150, 22)),
            ("LabelPrefPostShow", (10, 150, 150, 44))])

    def test_tab_visits_the_gadgets_in_their_order_with_a_visible_focus(self):
        self.start()
        self.check_focus_rings(self.focusable())
        self.finish()


VIEWER_TITLES = {FRENCH: "Visualisation du code", ENGLISH: "View code"}


class ViewerWindow(SecondaryWindow):
    """The code viewer, opened with ButtonView on a row with a file of code."""

    GADGETS = [
        (5, 40, Atspi.Role.SCROLL_PANE, "Code de la contribution", "Contribution code"),
        (400, 470, PUSH_BUTTON, "Fermer", "Close"),
    ]

    def open_window(self, language):
        window, self.description = open_viewer(self.program, language)
        return window

    def test_gadgets_have_their_roles_and_names(self):
        for language in (FRENCH, ENGLISH):
            with self.subTest(language=language):
                window = self.start(language)
                title = self.program.at(window, LABEL, 5, 15)
                self.assertTrue(title.get_name().endswith(" - " + self.description), title.get_name())
                for row, column in ((r, 3 if language == FRENCH else 4) for r in self.GADGETS):
                    self.assertEqual(self.gadget(row).get_name(), row[column])
                self.finish()

    def test_the_title_is_readable_in_a_dark_look_inside_its_sunken_edge(self):
        shot = self.check_text_readable_in_a_dark_look([("ViewerTitle", (5, 15, 477, 22))])
        # One pixel outside the title on each side, in one grey.
        edge = {shot.pixel(4, 26), shot.pixel(5 + 477, 26), shot.pixel(200, 14), shot.pixel(200, 15 + 22)}
        self.assertEqual(len(edge), 1, edge)
        self.assertGreater(contrast(edge.pop(), WHITE), 1.5)

    def test_the_close_button_shows_its_focus(self):
        self.start()
        xdo("mousemove", 0, 0)
        time.sleep(0.5)
        elsewhere = Screenshot(self.program, self.window)
        close = self.GADGETS[1]
        for _ in range(6):
            if self.focused() == self.gadget(close):
                break
            key("Tab")
            time.sleep(0.3)
        count, strongest = self.ring(close, self.shot_on(close), elsewhere)
        self.assertGreater(count, 20)
        self.assertGreaterEqual(strongest, 3.0)
        self.finish()


def frame_corner(program, title):
    """The top-left corner of the window manager's frame around program's
    shown window of that title, as the X server has it."""
    def probe():
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(program.process.pid),
                                "--name", "^%s$" % re.escape(title)], stdout=subprocess.PIPE, text=True).stdout.split()
        return found[0] if len(found) == 1 else None
    info = subprocess.run(["xwininfo", "-id", poll("the window " + title, probe)], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    value = {name: int(number) for name, number in re.findall(r"(\w+ upper-left [XY]):\s+(-?\d+)", info)}
    # The inner window's place on the screen less its place in the frame.
    return (value["Absolute upper-left X"] - value["Relative upper-left X"],
            value["Absolute upper-left Y"] - value["Relative upper-left Y"])


def press(program, window, name):
    """A real click on the button of that name in window."""
    program.click(next(n for n in descendants(window) if n.get_role() == PUSH_BUTTON and n.get_name() == name))


def gone(program, title):
    poll(title + " closed", lambda: program.window(title) is None)


def preference_values(program):
    with open(os.path.join(program.work, "zqc.prefs"), encoding="cp1252") as prefs:
        return dict(re.findall(r"^(\w+) = (.*?)\r?$", prefs.read(), re.M))


def open_viewer(program, language=ENGLISH):
    """Selects the first row with a file of code, presses View with a real
    click, and gives the viewer and the row's description."""
    view = program.at(program.main, PUSH_BUTTON, 35, 5)
    table = program.at(program.main, Atspi.Role.TABLE, 195, 95)
    row = next(r for r in range(Atspi.Table.get_n_rows(table))
               if Atspi.Table.get_accessible_at(table, r, 0).get_description() == "code")
    program.click(Atspi.Table.get_accessible_at(table, row, 2))
    poll("View enabled", lambda: has_state(view, Atspi.StateType.ENABLED))
    program.click(view)
    return poll("the viewer", lambda: program.window(VIEWER_TITLES[language])), row_texts(table, row)[2]


class WindowPlaces(unittest.TestCase):
    """Under a window manager: the secondary windows open from the main
    window's outer corner (editor and preferences window + 180, 80) or at the
    viewer's remembered one, and a session that opens and closes them stores
    the places it started with."""

    def test_windows_open_at_their_places_and_the_session_stores_them_unchanged(self):
        program = Program(ENGLISH, preferences="PreferenceMainX = 100\r\nPreferenceMainY = 100\r\n"
                                               "PreferenceViewCodeX = 300\r\nPreferenceViewCodeY = 200\r\n"
                                               "[Contributor]\r\nPreferenceUser = Ann\r\n"
                                               "PreferencePassword = ann-pw\r\n")
        self.addCleanup(program.stop)
        main_title = program.main.get_name()
        self.assertEqual(frame_corner(program, main_title), (100, 100))
        # Twice: a second opening must not start from a place the first moved.
        for opening in (1, 2):
            with self.subTest(window="editor", opening=opening):
                program.click(program.at(program.main, PUSH_BUTTON, 10, 5))
                editor = poll("the editor", lambda: program.window("Add a new contribution"))
                self.assertEqual(frame_corner(program, "Add a new contribution"), (280, 180))
                # Its first focus counts as a touch: Cancel asks, No closes.
                press(program, editor, "Cancel")
                press(program, poll("the question", lambda: program.window("Information")), "No")
                gone(program, "Add a new contribution")
            with self.subTest(window="preferences", opening=opening):
                program.click(program.at(program.main, PUSH_BUTTON, 160, 5))
                preferences = poll("the preferences", lambda: program.window("Preference"))
                self.assertEqual(frame_corner(program, "Preference"), (280, 180))
                press(program, preferences, "Cancel")
                gone(program, "Preference")
        with self.subTest(window="viewer"):
            viewer = open_viewer(program)[0]
            self.assertEqual(frame_corner(program, "View code"), (300, 200))
            press(program, viewer, "Close")
            gone(program, "View code")
        poll("the main window active", lambda: has_state(program.main, Atspi.StateType.ACTIVE))
        key("alt+F4")
        program.process.wait(15)
        stored = preference_values(program)
        self.assertEqual({k: stored.get(k) for k in ("PreferenceMainX", "PreferenceMainY", "PreferenceViewCodeX",
                                                     "PreferenceViewCodeY")},
                         {"PreferenceMainX": "100", "PreferenceMainY": "100", "PreferenceViewCodeX": "300",
                          "PreferenceViewCodeY": "200"})


class OpenedWindowsTellTheirTitle(unittest.TestCase):
    """What makes a screen reader say a window's title as it opens: the
    window:activate event from the window itself, a frame named by its title
    with the active state."""

    def test_the_editor_the_preferences_window_and_the_viewer(self):
        def by_button(x):
            return lambda program: Atspi.Action.do_action(program.at(program.main, PUSH_BUTTON, x, 5), 0)
        for title, open_window in ((EDITOR_TITLES[ENGLISH], by_button(10)), ("Preference", by_button(160)),
                                   (VIEWER_TITLES[ENGLISH], open_viewer)):
            with self.subTest(window=title):
                program = Program(ENGLISH, preferences=USER)
                self.addCleanup(program.stop)
                activated = Events("window:activate")
                self.addCleanup(activated.stop)
                open_window(program)
                window = activated.wait("window:activate from " + title, lambda e: e.source.get_name() == title,
                                        timeout=15).source
                self.assertEqual(window.get_role(), Atspi.Role.FRAME)
                self.assertTrue(has_state(window, Atspi.StateType.ACTIVE))
                program.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--zqc", required=True)
    parser.add_argument("--server", required=True)
    ARGS, rest = parser.parse_known_args()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("no accessibility bus: run this through scripts/run-gui-test.sh --at-spi")
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
