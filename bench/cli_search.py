#!/usr/bin/env python3
"""zqc-cli search against zqc-cli list --limit 0 of the same answer: a loopback
server answers every request with one list answer of RECORDS records (100,000
by default, as bench/list_end_to_end.py makes it), and hyperfine times

  - zqc-cli list --limit 0 (every contribution printed),
  - zqc-cli search with a query that most records match ("sprite window"), one
    with accents that fewer match ("RESEAU procedure macro"), and one that none
    matches,

output to /dev/null. Prints the medians and each search's ratio to the list
(target <= 1.5).

usage: cli_search.py BUILD_DIR [--records N] [--runs N]
"""
import argparse
import os
import sys
import tempfile

from list_end_to_end import ListServer, hyperfine, list_answer

QUERIES = ["sprite window", "RESEAU procedure macro", "nothing-like-this"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--records", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=10)
    options = parser.parse_args()
    cli = os.path.join(os.path.abspath(options.build), "cli", "zqc-cli")

    answer = list_answer(options.records)
    server = ListServer(answer)
    base = "%s --server 127.0.0.1:%d" % (cli, server.port)
    print("answer: %d records, %.1f MB" % (options.records, len(answer) / 1e6))
    commands = [base + " list --limit 0 >/dev/null"]
    commands += [base + " search '%s' >/dev/null" % query for query in QUERIES]
    with tempfile.TemporaryDirectory(prefix="zqc-search.") as workdir:
        times = hyperfine(commands, options.runs, workdir)
    print("list --limit 0: %.1f ms" % (times[0] * 1e3))
    worst = 0
    for query, time in zip(QUERIES, times[1:]):
        worst = max(worst, time / times[0])
        print("search '%s': %.1f ms, %.2f x the list" % (query, time * 1e3, time / times[0]))
    print("worst search / list: %.2f (target <= 1.5)" % worst)
    return 0


if __name__ == "__main__":
    sys.exit(main())
