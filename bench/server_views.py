#!/usr/bin/env python3
"""Many parallel views of one large stored file: uploads a file of --size bytes
(line breaks only, the costliest text per byte, or source lines), then opens
--views connections that all ask for its view page before any answer is read,
and prints the page's size against the file's and the server's peak resident
memory. With --files N the views are spread over N files of that kind.

    python3 bench/server_views.py build-bench/server/zqc-server [--views 50] [--kind newlines|source]
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import threading

BOUNDARY = "-----------------------------306262331012750"


def exchange(port, request):
    with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
        s.sendall(request)
        answer = b""
        while chunk := s.recv(1 << 16):
            answer += chunk
    return answer


def status_of(answer):
    return int(answer.split(b" ", 2)[1]) if answer.startswith(b"HTTP/") else 0


def store_file(port, stamp, content):
    xmlfile, hostfile = f"C{stamp}.000.xml", f"C{stamp}.000.bin"
    create = (f"POST /zqc/zqcxmlcreate.php?&version=125&xmlfile={xmlfile}&hostfile={hostfile}&file=big.zq"
              f"&date={stamp}&contributor=Ann&password=pw HTTP/1.0\r\nHost: h\r\n\r\n").encode()
    assert status_of(exchange(port, create)) == 201, "create refused"
    head = ("--" + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:\\t\\" + hostfile
            + "\"\r\nContent-Type: application/octet-stream\r\n\r\n").encode()
    body = head + content + ("\r\n--" + BOUNDARY + "--").encode()
    upload = ("POST /zqc/zqcupload.php HTTP/1.0\r\nHost: h\r\nContent-Type: multipart/form-data; boundary="
              + BOUNDARY + f"\r\nContent-Length: {len(body)}\r\n\r\n").encode() + body
    assert status_of(exchange(port, upload)) == 201, "upload refused"
    return hostfile


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--views", type=int, default=50)
    parser.add_argument("--files", type=int, default=1)
    parser.add_argument("--size", type=int, default=1 << 20)
    parser.add_argument("--kind", choices=["newlines", "source"], default="newlines")
    args = parser.parse_args()

    if args.kind == "newlines":
        content = b"\n" * args.size
    else:
        line = b"    If x < 10 And y > 2 : Debug \"x & y\" : EndIf\r\n"
        content = (line * (args.size // len(line) + 1))[:args.size]
    data = tempfile.mkdtemp(prefix="zqc-views-")
    server = subprocess.Popen(
        [args.server, "--listen", "127.0.0.1:0", "--data", data, "--threads", "8", "--create-rate", "100000",
         "--max-connections", str(args.views + 16), "--max-connections-per-address", str(args.views + 16),
         "--max-connections-per-prefix", str(args.views + 16)],
        stdout=subprocess.PIPE, stderr=open(os.path.join(data, "server.log"), "w"), text=True)
    ok = False
    try:
        port = int(server.stdout.readline().rsplit(":", 1)[1])
        names = [store_file(port, 1300000000 + i, content) for i in range(args.files)]
        start_kib = peak_rss_kib(server.pid)
        sockets = []
        for i in range(args.views):
            s = socket.create_connection(("127.0.0.1", port), timeout=60)
            s.sendall(f"GET /zqc/zqcview.php?&file={names[i % len(names)]} HTTP/1.0\r\nHost: h\r\n\r\n".encode())
            sockets.append(s)
        sizes = [0] * len(sockets)
        statuses = [0] * len(sockets)

        def read(i):
            answer = b""
            while chunk := sockets[i].recv(1 << 16):
                answer += chunk
            statuses[i] = status_of(answer)
            sizes[i] = len(answer) - answer.find(b"\r\n\r\n") - 4
            sockets[i].close()

        readers = [threading.Thread(target=read, args=(i,)) for i in range(len(sockets))]
        for reader in readers:
            reader.start()
        for reader in readers:
            reader.join()
        peak_kib = peak_rss_kib(server.pid)
        page = max(sizes)
        print(f"{args.views} parallel views of {args.files} file(s) of {args.size} bytes ({args.kind}): "
              f"statuses {sorted(set(statuses))}, page {page} bytes ({page / args.size:.2f}x the file)")
        print(f"server peak RSS: {start_kib / 1024:.1f} MiB before the views, {peak_kib / 1024:.1f} MiB after")
        # Pages of many files at once pass the bound of pages in flight: those
        # beyond it are told to come again (503), and memory stays bounded.
        refused = statuses.count(503)
        print(f"served {statuses.count(200)}, told to come again {refused}")
        ok = all(s in (200, 503) for s in statuses) and statuses.count(200) > 0 and peak_kib < 300 * 1024
        ok = ok and (refused == 0 or args.files > 1)
    finally:
        server.terminate()
        server.wait()
        subprocess.run(["rm", "-rf", data])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
