#!/usr/bin/python3
"""The view page's text as a user copies it: the built program against a
loopback zqc-server with its sample library, on the display the test runs on
(with a window manager and an accessibility bus: scripts/run-gui-test.sh
--at-spi). It selects the sample library's tone.zq (29 lines, 5 of them
blank), presses View, selects all of the page in the viewer's web view with
real keys (Ctrl+A, then Ctrl+C) and compares the clipboard with the stored
file: every line, blank ones too, byte for byte, and no line number.

    view_copy_test.py --zqc build/ui/app/zqc --server build/server/zqc-server

Prints "view-copy: ok" or what differs, and exits 1 on a difference.
"""

import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "real_input"))
from real_input_test import (ROW_HOSTFILE, VIEWER_TITLE, LinuxApp, Server, click,  # noqa: E402
                             click_main_button, key, open_with_row)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--zqc", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    args = parser.parse_args()
    args.zqc, args.server = os.path.abspath(args.zqc), os.path.abspath(args.server)

    work = tempfile.mkdtemp(prefix="zqc-view-copy.")
    server = Server(args.server, work)
    app = LinuxApp(args, work, server)
    copied = b""
    try:
        app.start()
        open_with_row(app)
        stored = server.stored_file(ROW_HOSTFILE)
        mark = len(server.log())
        click_main_button(app, "ButtonView")
        viewer = app.wait_window(VIEWER_TITLE)
        server.wait_request(mark, r"GET /zqc/zqcview\.php 200")
        # The web view takes the keys once it has the focus and its page is
        # in: a click on the page, then the user's select-all and copy, again
        # until the copy is whole or the time is up.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"", timeout=10, check=False)
            click(viewer[0] + viewer[2] // 2, viewer[1] + 40)
            key("ctrl+a")
            key("ctrl+c")
            time.sleep(0.3)
            copied = app.clipboard()
            if copied == stored:
                break
            time.sleep(0.5)
        if copied != stored:
            diff = "\n".join(difflib.unified_diff(stored.decode("cp1252").splitlines(),
                                                  copied.decode("cp1252").splitlines(), "file", "copied",
                                                  lineterm="", n=1))
            print("view-copy: the ends: %r / %r" % (stored[-40:], copied[-40:]))
            print("view-copy: FAILED: the copy differs from the file (%d lines, %d copied)\n%s"
                  % (stored.count(b"\n"), copied.count(b"\n"), diff))
            return 1
        lines = stored.split(b"\n")
        print("view-copy: ok: %d lines, %d blank, copied as stored" % (stored.count(b"\n"), sum(1 for line in lines if line in (b"", b"\r")) - 1))
        return 0
    finally:
        app.stop()
        server.stop()
        if args.keep:
            print("view-copy: work directory kept: %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
