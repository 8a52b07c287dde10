#!/usr/bin/env python3
"""Hostile uploaders against zqc-server: many connections, each announcing a
1 MiB upload and sending all of it but the last bytes, then holding on. Prints
the server's resident memory with all of them open and how long a list request
takes meanwhile. The server runs under an address-space limit (ulimit -v).

    python3 bench/server_flood.py build-bench/server/zqc-server [--connections 1500]
"""
import argparse
import os
import resource
import socket
import subprocess
import sys
import tempfile
import time

BOUNDARY = "-----------------------------306262331012750"


def upload_parts(size):
    head = ("--" + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"file\"; "
            "filename=\"C:\\t\\C1300000000.000.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n").encode()
    tail = ("\r\n--" + BOUNDARY + "--").encode()
    length = len(head) + size + len(tail)
    header = ("POST /zqc/zqcupload.php HTTP/1.0\r\nHost: h\r\nContent-Type: multipart/form-data; boundary="
              + BOUNDARY + "\r\nContent-Length: " + str(length) + "\r\n\r\n").encode()
    return header + head, length


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def list_seconds(port):
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(b"POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\nHost: h\r\n\r\n")
        answer = b""
        while chunk := s.recv(65536):
            answer += chunk
    return time.monotonic() - started, answer.split(b"\r\n", 1)[0].decode(errors="replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--connections", type=int, default=1500)
    parser.add_argument("--max-connections", type=int, default=2000)
    parser.add_argument("--size", type=int, default=1 << 20)
    parser.add_argument("--address-space-mib", type=int, default=1536)
    args = parser.parse_args()

    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    data = tempfile.mkdtemp(prefix="zqc-flood-")
    limit = args.address_space_mib << 20

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    # The holders stay silent once they have sent, so the per-read time-out and
    # the deadline are set long enough for the measurement.
    server = subprocess.Popen(
        [args.server, "--listen", "127.0.0.1:0", "--data", data, "--max-connections", str(args.max_connections),
         "--max-connections-per-address", str(args.max_connections),
         "--max-connections-per-prefix", str(args.max_connections),
         "--timeout", "120", "--request-timeout", "300"],
        stdout=subprocess.PIPE, stderr=open(os.path.join(data, "server.log"), "w"), preexec_fn=limited, text=True)
    line = server.stdout.readline()
    port = int(line.rsplit(":", 1)[1])
    baseline = rss_kib(server.pid)
    prefix, length = upload_parts(args.size)
    body = b"z" * (args.size - 1024)
    holders = []
    started = time.monotonic()
    try:
        failed = 0
        for _ in range(args.connections):
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=10)
                holders.append(s)
                s.sendall(prefix)
                s.sendall(body)
            except OSError:
                failed += 1
        sent = time.monotonic() - started
        # List requests while the server still spools what came, then once it has.
        timings = []
        for _ in range(8):
            try:
                seconds, status = list_seconds(port)
            except OSError as error:
                seconds, status = 30.0, f"failed: {error}"
            timings.append(seconds)
            if seconds >= 30:
                break
            time.sleep(0.5)
        peak = rss_kib(server.pid)
        alive = server.poll() is None
        seconds = max(timings)
        print(f"connections held: {len(holders) - failed} ({failed} failed), each {len(prefix) + len(body)} of {length} body bytes sent "
              f"(in {sent:.1f} s)")
        print(f"server RSS: {baseline / 1024:.1f} MiB at start, {peak / 1024:.1f} MiB with all held "
              f"(address space limit {args.address_space_mib} MiB)")
        print("list requests meanwhile (ms):", " ".join(f"{t * 1000:.0f}" for t in timings),
              f"- the last: {status}; server alive: {alive}")
        ok = alive and peak < 200 * 1024 and seconds < 1.0 and " 200 " in status
    finally:
        for s in holders:
            s.close()
        server.terminate()
        print(f"server exit status: {server.wait()}")
        with open(os.path.join(data, "server.log")) as log:
            notes = {}
            for text in log:
                note = text.split(" (", 1)[1].rstrip().rstrip(")") if " (" in text else " ".join(text.split()[1:2])
                notes[note] = notes.get(note, 0) + 1
        print("server log:", ", ".join(f"{n}x {note}" for note, n in sorted(notes.items(), key=lambda x: -x[1])[:6]))
        subprocess.run(["rm", "-rf", data])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
