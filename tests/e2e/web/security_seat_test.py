#!/usr/bin/python3
"""The remote seat refuses what it must and keeps the analyzer going: without the token 401 and no
frame, another site's Origin 403, a path outside the table 404, oversize and endless requests,
a slowloris client, 500 idle connections and malformed WebSocket frames refused or closed, while
the analyzer sweeps on at its rate and nothing is written.

The server binds 0.0.0.0 (so that it needs the token) and is reached through 127.0.0.1 only.

    security_seat_test.py DSA98_BINARY"""

import http.client
import json
import os
import socket
import sys
import threading
import time
import unittest

import seat_harness as h

BINARY = None


def raw_exchange(port, data, within=12.0):
    """What the server answers to these bytes before it closes, within the time."""
    with socket.create_connection(("127.0.0.1", port), timeout=within) as sock:
        try:
            sock.sendall(data)
        except OSError:
            pass
        answer = b""
        deadline = time.monotonic() + within
        while time.monotonic() < deadline:
            try:
                chunk = sock.recv(65536)
            except (ConnectionResetError, socket.timeout):
                break
            if not chunk:
                break
            answer += chunk
        return answer


class Security(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Unpaced (a key script): the analyzer sweeps as fast as it can, so that a slower rate shows.
        cls.run_ = h.Run(BINARY, ["--display", "headless", "--serve", "0.0.0.0:0", "--keys", "-"],
                         stdin="100\n50\n").wait_for_server()
        cls.port = cls.run_.port
        assert cls.run_.token, cls.run_.stderr()
        cls.auth = {"Authorization": "Bearer " + cls.run_.token}
        cls.files = sorted(os.listdir(cls.run_.workdir))

    @classmethod
    def tearDownClass(cls):
        cls.run_.kill()

    def analyzer_times(self):
        """(on the processor, waiting for it) in seconds, of the thread that has run longest: the
        analyzer's, which a headless run keeps busy."""
        best = (0.0, 0.0)
        pid = self.run_.process.pid
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    run, wait = (int(v) / 1e9 for v in f.read().split()[:2])
            except FileNotFoundError:
                continue
            best = max(best, (run, wait))
        return best

    def sweep_rate(self, connection, seconds=1.0):
        """Sweeps per second of the analyzer's own time on the processor, and the share of the
        wall time in which it neither ran nor waited to run (blocked on something), read on a
        connection kept open: while the idle ones hold every other place, the server takes no
        new one. Per processor second, so that a machine busy with other work does not show as
        a slower analyzer."""
        def sweeps():
            connection.request("GET", "/api/state", headers=self.auth)
            return json.loads(connection.getresponse().read())["sweeps"]
        first, (run0, wait0), wall0 = sweeps(), self.analyzer_times(), time.monotonic()
        time.sleep(seconds)
        count, (run1, wait1), wall1 = sweeps(), self.analyzer_times(), time.monotonic()
        blocked = 1 - ((run1 - run0) + (wait1 - wait0)) / (wall1 - wall0)
        return (count - first) / max(run1 - run0, 1e-3), blocked

    def test_0_the_token_is_printed_once_and_needed(self):
        self.assertEqual(self.run_.stderr().count(self.run_.token), 2)  # the line with its address
        self.assertIn("travels in the clear", self.run_.stderr())
        self.assertEqual(h.request(self.port, "GET", "/")[0], 200)  # the page, which asks for it
        for path in ("/api/state", "/api/sweep", "/api/sweep.csv", "/api/screen.png", "/api/screen-layer.png"):
            status, _, body = h.request(self.port, "GET", path)
            self.assertEqual(status, 401, path)
            self.assertNotIn(self.run_.token.encode(), body)
        self.assertEqual(h.request(self.port, "POST", "/api/keys", body=b"7\n")[0], 401)
        wrong = {"Authorization": "Bearer " + "0" * 32}
        self.assertEqual(h.request(self.port, "GET", "/api/state", headers=wrong)[0], 401)
        seat = h.WebSocket(self.port, "/api/seat")
        self.assertEqual(seat.status, 401)
        self.assertFalse(seat.open)  # and so no frame
        seat.close()
        seat = h.WebSocket(self.port, "/api/seat", headers={"Cookie": "dsa98_token=" + self.run_.token})
        self.assertTrue(seat.open)
        self.assertEqual(seat.recv()[0], 1)  # the status, then the picture
        self.assertEqual(seat.recv()[0], 2)
        seat.close()

    def test_1_other_sites_paths_and_sizes_are_refused(self):
        other = dict(self.auth, Origin="http://evil.example")
        self.assertEqual(h.request(self.port, "POST", "/api/keys", body=b"7\n", headers=other)[0], 403)
        socket_from_elsewhere = h.WebSocket(self.port, "/api/seat", headers=other)
        self.assertEqual(socket_from_elsewhere.status, 403)
        socket_from_elsewhere.close()
        for path in ("/../../etc/passwd", "/api/../../BASE.DAT", "/BASE.DAT", "/%2e%2e/%2e%2e/etc/passwd",
                     "/api/state/../../TEST.PRN", "//etc/passwd", "/api/screen.png/.."):
            self.assertEqual(h.request(self.port, "GET", path, headers=self.auth)[0], 404, path)
        host = f"127.0.0.1:{self.port}"
        big = f"POST /api/keys HTTP/1.1\r\nHost: {host}\r\nContent-Length: 100000000\r\n\r\n".encode()
        self.assertTrue(raw_exchange(self.port, big + b"7" * 70000).startswith(b"HTTP/1.1 413"))
        many = f"GET /api/state HTTP/1.1\r\nHost: {host}\r\n".encode()
        many += b"".join(b"X-%d: 1\r\n" % i for i in range(10000)) + b"\r\n"
        answer = raw_exchange(self.port, many)
        self.assertTrue(answer == b"" or answer.startswith(b"HTTP/1.1 431"), answer[:40])
        self.assertTrue(raw_exchange(self.port, b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + b"\0" * 64)
                        .startswith(b"HTTP/1.1 400"))

    def test_2_slow_idle_and_malformed_clients_change_nothing(self):
        watch = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        before, _ = self.sweep_rate(watch)
        self.assertGreater(before, 5)
        stop = threading.Event()
        closed_after = []

        def slowloris():
            with socket.create_connection(("127.0.0.1", self.port), timeout=30) as sock:
                start = time.monotonic()
                try:
                    for byte in f"GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\nX-Slow: ".encode() + b"a" * 100:
                        sock.sendall(bytes([byte]))
                        if stop.wait(0.2):
                            return
                except OSError:
                    closed_after.append(time.monotonic() - start)

        loris = threading.Thread(target=slowloris)
        loris.start()
        idle = []
        for _ in range(500):
            try:
                idle.append(socket.create_connection(("127.0.0.1", self.port), timeout=5))
            except OSError:
                break
        malformed = [
            b"\x81\x05hello",                      # a client frame without its mask
            b"\x83\x80\0\0\0\0",                   # a reserved opcode
            b"\x81\xff" + b"\0" * 8 + b"\0" * 4,   # a message beyond any bound (2^63)
            b"\x88\x82\0\0\0\0\x03\xe7",           # a close with a code no one may send (999)
            b"\x81\x82\0\0\0\0\xc3\x28",           # text that is no UTF-8
            b"\x09\x80\0\0\0\0",                   # a control frame cut in pieces
        ]
        try:
            during, blocked = self.sweep_rate(watch)
        finally:
            for sock in idle:
                sock.close()
        time.sleep(0.5)  # the server sees the idle ones go
        for frame in malformed:
            ws = h.WebSocket(self.port, "/api/seat", headers={"Cookie": "dsa98_token=" + self.run_.token})
            self.assertTrue(ws.open)
            ws.sock.sendall(frame)
            ws.sock.settimeout(5)
            try:
                while ws.recv()[0] != 8:
                    pass
            except (ConnectionError, OSError):
                pass  # closed: what a bad frame gets
            ws.close()
        loris.join(25)  # the server ends it after its 10 s for a whole request
        stop.set()
        self.assertGreater(len(idle), 64)  # accepted by the kernel, closed beyond the bound
        self.assertEqual(len(closed_after), 1, "the slow request was not closed")
        self.assertLess(closed_after[0], 15)
        after, _ = self.sweep_rate(watch)
        watch.close()
        # The analyzer's own thread never waits for the server, and sweeps during the attack at the
        # rate it has without one (before and after it: a machine busy with other work moves both).
        self.assertLess(blocked, 0.1, (before, during, after))
        self.assertGreater(during, 0.75 * min(before, after), (before, during, after))
        self.assertEqual(sorted(os.listdir(self.run_.workdir)), self.files)
        self.assertEqual(h.request(self.port, "GET", "/api/state", headers=self.auth)[0], 200)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
