#!/usr/bin/env python3
"""A large list load seen from outside. A loopback server answers every request
with one list answer of RECORDS records (about 400 bytes each, 100,000 by
default: some 40 MB), then closes. Against it:

  - `zqc-cli categories` and `curl -o /dev/null` of the same answer, timed by
    hyperfine, and their peak resident memory by /usr/bin/time -v;
  - with --zqc (needs a display), zqc's resident memory once the list is
    loaded, above the same program's with an empty answer.

Prints the figures and the ratios.

usage: list_end_to_end.py BUILD_DIR [--records N] [--runs N] [--zqc]
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time

from startup_list_server import ListServer  # one request read, the answer sent, the connection closed

WORDS = ["sprite", "window", "gadget", "fichier", "d\xe9mo", "thread", "list", "XML", "parser", "r\xe9seau",
         "3D", "procedure", "macro", "timer", "C:\\Zorqa\\Include", "draw", "image", "sound", "library"]
CATEGORIES = ["C000", "C902"] + ["C%03d" % i for i in range(1, 34)] + ["C901"]
FILES = ["sprite_demo.zq", "Window.ZQ", "gadgets.zqi", "pack.zip", "manual.pdf", "help.chm", "notes.txt"]


def words(rng, length):
    text = ""
    while len(text) < length:
        text += (" " if text else "") + rng.choice(WORDS)
    return text[:length]


def list_answer(records):
    rng = random.Random(20110313)
    names = ["%s%s" % (a, b) for a in ["Ren\xe9", "Bob", "alice", "Kim", "O\\'Brien", "Marc", "Eve", "Max"]
             for b in ["", "_dev", "42", " Smith", "Lab"]]
    stamps = [1_100_000_000 + i * 997 for i in range(records)]
    rng.shuffle(stamps)
    pieces = []
    for stamp in stamps:
        category = rng.choice(CATEGORIES)
        link = category == "C901"
        fields = ["C%d.000.xml" % stamp, "000", "C%d.000.bin" % stamp, str(stamp % 300),
                  "" if link else rng.choice(FILES), str(stamp), rng.choice(names), "pw%d" % (stamp % 9973),
                  rng.choice(["4.60", "4.51"]), " ", words(rng, 40), words(rng, rng.randint(100, 400)), category,
                  words(rng, 24), str(rng.randint(0, 1)), str(rng.randint(0, 1)), str(rng.randint(0, 1)),
                  "http://www.example.org/zorqa/%d" % stamp if link else ""]
        pieces.append("\xaf".join(fields) + "\xa4")
    body = "".join(pieces) + "\r\n"
    head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=iso-8859-1\r\nConnection: close\r\n\r\n"
    return (head + body).encode("latin-1")


def hyperfine(commands, runs, workdir):
    out = os.path.join(workdir, "hyperfine.json")
    subprocess.run(["hyperfine", "--style", "basic", "--warmup", "2", "--runs", str(runs), "--export-json", out]
                   + commands, check=True, cwd=workdir)
    with open(out) as f:
        return [result["median"] for result in json.load(f)["results"]]


def peak_rss_kb(command, workdir):
    result = subprocess.run(["/usr/bin/time", "-v", "sh", "-c", command + " >/dev/null"], cwd=workdir,
                            capture_output=True, text=True, check=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def zqc_settled_rss_kb(zqc, port, workdir):
    """zqc's resident memory once it stops changing after its window shows."""
    process = subprocess.Popen([zqc, "--server", "127.0.0.1:%d" % port], cwd=workdir,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--pid",
                        str(process.pid)], stdout=subprocess.DEVNULL, check=True)
        last, steady, deadline = 0, 0, time.time() + 60
        while time.time() < deadline and steady < 20:
            time.sleep(0.1)
            now = resident_kb(process.pid)
            if os.environ.get("ZQC_E2E_TRACE"):
                print("  rss %d kB" % now, file=sys.stderr)
            steady = steady + 1 if abs(now - last) <= max(last // 200, 64) else 0
            last = now
        return last
    finally:
        process.kill()
        process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--records", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--zqc", action="store_true")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    cli = os.path.join(build, "cli", "zqc-cli")

    answer = list_answer(options.records)
    server = ListServer(answer)
    url = "http://127.0.0.1:%d/zqc/zqcxmllist.php" % server.port
    mb = len(answer) / 1e6
    print("answer: %d records, %.1f MB" % (options.records, mb))

    with tempfile.TemporaryDirectory(prefix="zqc-e2e.") as workdir:
        curl_command = "curl -s -o /dev/null " + url
        cli_command = "%s --server 127.0.0.1:%d categories" % (cli, server.port)
        curl_time, cli_time = hyperfine([curl_command, cli_command + " >/dev/null"], options.runs, workdir)
        curl_rss = peak_rss_kb(curl_command, workdir) / 1e3
        cli_rss = peak_rss_kb(cli_command, workdir) / 1e3
        print("time: curl %.1f ms, zqc-cli categories %.1f ms, ratio %.2f (target <= 3.5)"
              % (curl_time * 1e3, cli_time * 1e3, cli_time / curl_time))
        print("peak memory: curl %.1f MB, zqc-cli %.1f MB (limit 2.5 x answer + 40 MB = %.1f MB)"
              % (curl_rss, cli_rss, 2.5 * mb + 40))

        if options.zqc:
            zqc = os.path.join(build, "ui", "app", "zqc")
            empty = ListServer(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
            # The first start on a display fills the toolkit's font caches: not
            # the program's own memory.
            zqc_settled_rss_kb(zqc, empty.port, workdir)
            baseline = zqc_settled_rss_kb(zqc, empty.port, workdir) / 1e3
            loaded = zqc_settled_rss_kb(zqc, server.port, workdir) / 1e3
            print("zqc resident: %.1f MB empty, %.1f MB with the library: %.2f x the answer above it (target <= 2)"
                  % (baseline, loaded, (loaded - baseline) / mb))
    return 0


if __name__ == "__main__":
    sys.exit(main())
