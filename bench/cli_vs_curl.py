#!/usr/bin/env python3
"""zqc-cli against curl as whole processes, from the same loopback server,
run in turn (A, B, A, B...) so that the machine's load falls on both alike:

  - `zqc-cli categories` against `curl -o /dev/null` of the list answer, for
    list answers of short records (about 110 bytes each) at each RECORDS;
  - `zqc-cli fetch` of a stored file against curl of the same file, for each
    file size in MiB (the list then holds ten records).

Prints each pair's medians and their ratio.

usage: cli_vs_curl.py BUILD_DIR [--records N...] [--mib N...] [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from startup_list_server import ListServer, list_answer  # short records, hostfiles C<stamp>.000.bin

FIRST_HOSTFILE = "C1300000000.000.bin"


class Server(ListServer):
    """Answers the list path with the list answer, the stored file's path with
    the file (with its length), then closes each connection."""

    def __init__(self, answer, stored):
        self.stored = (b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: %d\r\n"
                       b"Connection: close\r\n\r\n" % len(stored)) + stored
        super().__init__(lambda path: self.stored if FIRST_HOSTFILE.encode() in path else answer)


def timed(command, workdir):
    start = time.perf_counter()
    subprocess.run(command, cwd=workdir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def in_turn(first, second, runs, workdir, before_each=None):
    """Medians of first and second, run one after the other runs times (two warm-up pairs)."""
    times = ([], [])
    for run in range(runs + 2):
        for side, command in enumerate((first, second)):
            if before_each:
                before_each()
            elapsed = timed(command, workdir)
            if run >= 2:
                times[side].append(elapsed)
    return statistics.median(times[0]), statistics.median(times[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--records", type=int, nargs="*", default=[10_000, 100_000, 1_000_000])
    parser.add_argument("--mib", type=int, nargs="*", default=[1, 16])
    parser.add_argument("--runs", type=int, default=11)
    options = parser.parse_args()
    cli = os.path.join(os.path.abspath(options.build), "cli", "zqc-cli")

    with tempfile.TemporaryDirectory(prefix="zqc-cli-curl.") as workdir:
        for records in options.records:
            server = Server(list_answer(records), b"")
            url = "http://127.0.0.1:%d/zqc/zqcxmllist.php" % server.port
            curl, ours = in_turn(["curl", "-sf", "-o", "/dev/null", url],
                                 [cli, "--server", "127.0.0.1:%d" % server.port, "categories"], options.runs, workdir)
            print("categories, %d records (%.1f MB): curl %.1f ms, zqc-cli %.1f ms, ratio %.2f"
                  % (records, len(server.answer) / 1e6, curl * 1e3, ours * 1e3, ours / curl), flush=True)
        for mib in options.mib:
            stored = os.urandom(mib << 20)
            server = Server(list_answer(10), stored)
            target = os.path.join(workdir, "to")
            os.makedirs(target, exist_ok=True)
            kept = os.path.join(target, "file0.zq")

            def clear():
                if os.path.exists(kept):
                    os.remove(kept)
            url = "http://127.0.0.1:%d/zqc/upload/%s" % (server.port, FIRST_HOSTFILE)
            curl, ours = in_turn(["curl", "-sf", "-o", kept, url],
                                 [cli, "--server", "127.0.0.1:%d" % server.port, "fetch", FIRST_HOSTFILE, "--to",
                                  target], options.runs, workdir, clear)
            print("download, %d MiB: curl %.1f ms, zqc-cli fetch %.1f ms, ratio %.2f"
                  % (mib, curl * 1e3, ours * 1e3, ours / curl), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
