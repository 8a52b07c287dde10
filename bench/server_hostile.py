#!/usr/bin/env python3
"""Hostile clients against zqc-server, each from loopback addresses of their
own (127.0.x.y), at a small scale, with the figure each attack reaches:

  flood      one address, then five, creating contributions with a 1 MB
             description: how many are taken and how large the list grows
  crowd      many networks creating small contributions at once: how many are
             taken within the run
  slots      one address holding idle and slow-header connections: how many
             list probes of another network are served
  pinned     one address asking for lists it never reads, each of another
             generation: the server's memory and the answers it gets
  slow       a create whose long header comes at 8 KiB/s, and a create beyond
             the long ones being read: their statuses

    python3 bench/server_hostile.py build-bench/server/zqc-server [--only flood,slots]

Exits 1 when a figure is not what the server's bounds promise.
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse


def connect(port, source, receive_buffer=0, timeout=30):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if receive_buffer:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def exchange(port, source, request, receive_buffer=0):
    try:
        with connect(port, source, receive_buffer) as s:
            s.sendall(request)
            answer = b""
            while chunk := s.recv(1 << 16):
                answer += chunk
        return answer
    except OSError:
        return b""


def status(answer):
    try:
        return int(answer.split(b" ", 2)[1])
    except (IndexError, ValueError):
        return 0


def create_request(stamp, description=b""):
    fields = [("version", "125"), ("xmlfile", f"C{stamp}.000.xml"), ("xmlsubv", "000"), ("hostfile", f"C{stamp}.000.bin"),
              ("download", "0"), ("file", "a.zq"), ("date", str(stamp)), ("contributor", "Eve"), ("password", "pw"),
              ("zqversion", "4.60"), ("osx", " "), ("sdescription", "flood")]
    query = "".join(f"&{k}={urllib.parse.quote(v)}" for k, v in fields)
    query += "&ldescription=" + urllib.parse.quote_from_bytes(description)
    return f"POST /zqc/zqcxmlcreate.php?{query} HTTP/1.0\r\nHost: h\r\n\r\n".encode()


LIST = b"POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\nHost: h\r\n\r\n"


def list_bytes(port):
    answer = exchange(port, "127.0.250.1", LIST)
    return len(answer) - answer.find(b"\r\n\r\n") - 4, status(answer)


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as text:
        for line in text:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Server:
    def __init__(self, program, *options):
        self.data = tempfile.mkdtemp(prefix="zqc-hostile-")
        self.log = os.path.join(self.data, "server.log")
        self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--data", self.data, *options],
                                        stdout=subprocess.PIPE, stderr=open(self.log, "w"), text=True)
        self.port = int(self.process.stdout.readline().rsplit(":", 1)[1])

    def close(self):
        self.process.terminate()
        self.process.wait()
        subprocess.run(["rm", "-rf", self.data])


def flood(program):
    server = Server(program)
    try:
        big = b"d" * 1_040_000
        ok = True
        for addresses in (["127.0.1.1"], [f"127.0.{2 + i}.1" for i in range(5)]):
            started = time.monotonic()
            statuses = {}
            for i in range(40):
                code = status(exchange(server.port, addresses[i % len(addresses)],
                                       create_request(1300000000 + 100 * len(addresses) + i, big)))
                statuses[code] = statuses.get(code, 0) + 1
            size, _ = list_bytes(server.port)
            print(f"flood from {len(addresses)} address(es): 40 creates of a 1.04 MB description in "
                  f"{time.monotonic() - started:.1f} s: statuses {statuses}; list {size} bytes")
            ok = ok and statuses.get(201, 0) == 0 and size < 1 << 20
        return ok
    finally:
        server.close()


def crowd(program, networks=40, seconds=3.0):
    server = Server(program)
    try:
        taken = [0] * networks
        stop = time.monotonic() + seconds

        def run(n):
            stamp = 1300000000 + n * 100000
            while time.monotonic() < stop:
                stamp += 1
                if status(exchange(server.port, f"127.1.{n}.1", create_request(stamp))) == 201:
                    taken[n] += 1

        threads = [threading.Thread(target=run, args=(n,)) for n in range(networks)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        size, _ = list_bytes(server.port)
        total = sum(taken)
        late = status(exchange(server.port, "127.2.0.1", create_request(1900000000)))
        print(f"crowd: {networks} networks creating for {seconds:.0f} s: {total} taken (at most "
              f"{max(taken)} by one), list {size} bytes; a new network's create then: {late}")
        return max(taken) <= 120 and total <= 1200 + networks and late == 201
    finally:
        server.close()


def slots(program):
    server = Server(program)
    held = []
    try:
        # As many idle and slow-header connections as one address may open.
        for i in range(300):
            try:
                s = connect(server.port, "127.0.9.1", timeout=5)
                if i % 2:
                    s.sendall(b"POST /zqc/zqcxmllist.php HTTP/1.1\r\nHost: h\r\n")
                held.append(s)
            except OSError:
                break
        time.sleep(0.5)
        codes = [status(exchange(server.port, "127.0.10.1", LIST)) for _ in range(30)]
        print(f"slots: one address opened {len(held)} connections; 30 list probes of another network: "
              f"{codes.count(200)} served, {codes.count(503)} got 503")
        return codes.count(200) == 30
    finally:
        for s in held:
            s.close()
        server.close()


def pinned(program):
    # The list is about 5 MB here, so the address's budget is set to a few
    # lists' worth, as the 64 MiB default is against a list of tens of MB.
    server = Server(program, "--pinned-bytes-per-address", "16000000")
    unread = []
    try:
        # A list of about 5 MB, from several addresses' create budgets.
        for i in range(40):
            exchange(server.port, f"127.0.{20 + i // 10}.1", create_request(1300000000 + i, b"d" * 120_000))
        size, _ = list_bytes(server.port)
        before = rss_mib(server.process.pid)
        codes = []
        for i in range(12):
            exchange(server.port, "127.0.30.1", create_request(1400000000 + i))
            s = connect(server.port, "127.0.30.1", receive_buffer=4096)
            s.sendall(LIST)
            first = s.recv(64)
            codes.append(status(first))
            unread.append(s)
        time.sleep(0.5)
        after = rss_mib(server.process.pid)
        other, other_status = list_bytes(server.port)
        print(f"pinned (16 MB per address): 12 unread lists of another generation each, list {size} bytes: server RSS "
              f"{before:.0f} -> {after:.0f} MiB; their statuses {sorted(set(codes))} "
              f"({codes.count(503)} x 503); another client's list {other_status}, {other} bytes")
        return other_status == 200 and codes.count(503) > 0
    finally:
        for s in unread:
            s.close()
        server.close()


def slow(program):
    server = Server(program)
    held = []
    try:
        request = create_request(1300000000, ("\xe9" * 20_000).encode("latin-1"))
        started = time.monotonic()
        answer = b""
        try:
            with connect(server.port, "127.0.40.1", timeout=60) as s:
                for at in range(0, len(request), 1024):
                    s.sendall(request[at:at + 1024])
                    time.sleep(1024 / 8192)
                while chunk := s.recv(4096):
                    answer += chunk
        except OSError:
            pass  # dropped on the way: no status
        code = status(answer)
        print(f"slow: a {len(request)}-byte create header at 8 KiB/s ({time.monotonic() - started:.1f} s): {code}")
        start = create_request(1300000001, b"d" * 70_000)[:-4]
        for i in range(32):
            s = connect(server.port, "127.0.41.1")
            s.sendall(start[:len(start) - 10])
            held.append(s)
        time.sleep(0.5)
        beyond = status(exchange(server.port, "127.0.42.1", create_request(1300000002, b"d" * 70_000)))
        print(f"slow: a long create while 32 others are being read: {beyond}")
        return code == 201 and beyond == 503
    finally:
        for s in held:
            s.close()
        server.close()


def main():
    attacks = {"flood": flood, "crowd": crowd, "slots": slots, "pinned": pinned, "slow": slow}
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--only", default=",".join(attacks))
    args = parser.parse_args()
    ok = True
    for name in args.only.split(","):
        held = attacks[name](args.server)
        print(f"  {name}: {'as bounded' if held else 'NOT AS BOUNDED'}")
        ok = ok and held
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
