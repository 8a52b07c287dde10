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

ARGS = None
FRENCH, ENGLISH = 1, 2


def poll(what, probe, timeout=15.0, step=0.05):
    """probe()'s first true value; fails once timeout seconds have passed."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(step)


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
        self.address = poll("zqc-server's address", address)[0]

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Program:
    """zqc in a directory of its own, in one language, seen through AT-SPI."""

    def __init__(self, language, theme=None, preferences=""):
        self.work = tempfile.mkdtemp(prefix="zqc-a11y.")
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
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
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
    """The main window's inner area as it is on the screen."""

    def __init__(self, program):
        screen = program.main.get_extents(Atspi.CoordType.SCREEN)
        window = program.main.get_extents(Atspi.CoordType.WINDOW)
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


class EditorCheckBoxes(unittest.TestCase):
    def test_each_os_box_is_named_by_its_own_label(self):
        for language in (FRENCH, ENGLISH):
            with self.subTest(language=language):
                program = Program(language, preferences="[Contributor]\r\nPreferenceUser = Ann\r\n"
                                                        "PreferencePassword = ann-pw\r\n")
                self.addCleanup(program.stop)
                Atspi.Action.do_action(program.at(program.main, PUSH_BUTTON, 10, 5), 0)
                editor = poll("the editor", lambda: next(
                    (w for w in children(program.app) if w is not None and w.get_role() == Atspi.Role.FRAME
                     and w != program.main and has_state(w, Atspi.StateType.SHOWING)), None))
                boxes = sorted((n for n in descendants(editor) if n.get_role() == CHECK_BOX),
                               key=lambda n: program.place(n)[0])
                self.assertEqual([b.get_name() for b in boxes], ["Window", "Linux", "Mac OS"])
                for box in boxes:
                    self.assertEqual([label.get_name() for label in
                                      relation_targets(box, Atspi.RelationType.LABELLED_BY)], [box.get_name()])
                program.stop()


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
