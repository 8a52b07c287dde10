#!/usr/bin/env python3
"""A list server for bench/startup_paint.sh: answers every request on
127.0.0.1 with one list answer of RECORDS records, then closes, as the
contribution server does. DELAY_MS holds each answer back that long after its
request came, as a distant server's round trips and work would. With
"varied", one record in three is not for Windows and one in two is for Linux,
so that the system filters change the list's rows. Prints its port on the
first line once it listens.

usage: startup_list_server.py [RECORDS [DELAY_MS [varied]]]
"""
import socket
import sys
import threading
import time


def list_answer(records, varied=False):
    pieces = []
    for i in range(records):
        tags = [str(int(i % 3 != 0)), str(i % 2), "0"] if varied else ["1", "0", "0"]
        stamp = 1300000000 + i * 60
        fields = [f"C{stamp}.000.xml", "000", f"C{stamp}.000.bin", "0", f"file{i}.zq", str(stamp),
                  f"user{i % 37}", "pw", "4.60", " ", f"Contribution {i}", "Long description", "C013",
                  "tag"] + tags + [""]
        pieces.append("\xaf".join(fields) + "\xa4")
    head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\n"
    return (head + "".join(pieces)).encode("latin-1")


def serve(connection, answer, delay=0):
    """Reads one request, sends answer (the bytes, or a function of the
    request's path that gives them) and closes the connection."""
    with connection:
        request = b""
        while b"\r\n\r\n" not in request:
            got = connection.recv(65536)
            if not got:
                return
            request += got
        time.sleep(delay)
        connection.sendall(answer(request.split(b" ", 2)[1]) if callable(answer) else answer)
        connection.shutdown(socket.SHUT_WR)
        try:
            while connection.recv(65536):
                pass
        except OSError:
            pass



class ListServer:
    """Serves each connection on a free loopback port in a thread of its own."""

    def __init__(self, answer):
        self.answer = answer
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            connection, _ = self.listener.accept()
            threading.Thread(target=serve, args=(connection, self.answer), daemon=True).start()


def main():
    answer = list_answer(int(sys.argv[1]) if len(sys.argv) > 1 else 1000, sys.argv[3:4] == ["varied"])
    delay = (int(sys.argv[2]) if len(sys.argv) > 2 else 0) / 1000
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, answer, delay), daemon=True).start()


if __name__ == "__main__":
    main()
