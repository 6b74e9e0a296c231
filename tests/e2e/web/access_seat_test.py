#!/usr/bin/python3
"""The remote seat's ways in and out: https with --tls-cert and --tls-key (and no plain http on
that port), the token of --serve-token-file (and a file others may read refused), and the end of
a run by a signal told to a viewer with its status.

    access_seat_test.py DSA98_BINARY"""

import http.client
import json
import os
import signal
import ssl
import subprocess
import sys
import tempfile
import unittest

import seat_harness as h

BINARY = None


class Access(unittest.TestCase):
    def setUp(self):
        self.runs = []
        self.folder = tempfile.mkdtemp(prefix="dsa98-access-")

    def tearDown(self):
        for run in self.runs:
            run.kill()
        subprocess.run(["rm", "-rf", self.folder], check=False)

    def start(self, args, serve=True):
        run = h.Run(BINARY, args)
        self.runs.append(run)
        return run.wait_for_server() if serve else run

    def test_https_with_a_certificate_of_ones_own(self):
        cert, key = os.path.join(self.folder, "cert.pem"), os.path.join(self.folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-keyout", key, "-out", cert], check=True, capture_output=True)
        token_file = os.path.join(self.folder, "token")
        with open(os.open(token_file, os.O_WRONLY | os.O_CREAT, 0o600), "w") as out:
            out.write("my-own-token-of-the-shack-1234\n")
        run = self.start(["--display", "headless", "--serve", "0.0.0.0:0", "--serve-token-file", token_file,
                          "--tls-cert", cert, "--tls-key", key, "--center", "100", "--span", "12.5"])
        self.assertIn("serving https://", run.stderr())
        self.assertNotIn("in the clear", run.stderr())
        context = ssl.create_default_context(cafile=cert)
        context.check_hostname = False
        connection = http.client.HTTPSConnection("127.0.0.1", run.port, context=context, timeout=10)
        connection.request("GET", "/api/state", headers={"Authorization": "Bearer my-own-token-of-the-shack-1234"})
        answer = connection.getresponse()
        self.assertEqual(answer.status, 200)
        self.assertIsNone(json.loads(answer.read())["ended"])
        connection.request("GET", "/api/state", headers={"Authorization": "Bearer " + "0" * 30})
        self.assertEqual(connection.getresponse().status, 401)
        connection.close()
        # Plain HTTP on the TLS port gets nothing.
        with self.assertRaises((http.client.HTTPException, ConnectionError, OSError)):
            h.request(run.port, "GET", "/api/state", timeout=5)

    def test_a_token_file_that_others_may_read_is_refused(self):
        token_file = os.path.join(self.folder, "token")
        with open(token_file, "w") as out:
            out.write("my-own-token-of-the-shack-1234\n")
        os.chmod(token_file, 0o644)
        port_log = os.path.join(self.folder, "port.log")
        run = self.start(["--display", "headless", "--serve", "0.0.0.0:0", "--serve-token-file", token_file,
                          "--port-log", port_log], serve=False)
        self.assertEqual(run.wait(), 2)
        self.assertIn("chmod 600", run.stderr())
        self.assertNotIn("my-own-token", run.stderr())
        # Refused before any output is opened.
        self.assertFalse(os.path.exists(port_log))

    def test_a_signal_ends_the_run_and_the_viewers_are_told(self):
        run = self.start(["--display", "headless", "--serve", "0", "--center", "100", "--span", "12.5"])
        seat = h.WebSocket(run.port, "/api/seat")
        stream = h.WebSocket(run.port, "/api/stream")
        self.assertEqual(stream.recv()[0], 1)  # a sweep
        run.process.send_signal(signal.SIGTERM)
        self.assertEqual(run.wait(), 143)
        ended = None
        while ended is None:
            opcode, message = seat.recv()
            self.assertNotEqual(opcode, 8, "closed before the ending was told")
            if opcode == 1:
                ended = json.loads(message)["ended"]
        self.assertEqual(ended, 143)
        while True:
            opcode, message = stream.recv()
            self.assertNotEqual(opcode, 8, "closed before the ending was told")
            if json.loads(message).get("type") == "ended":
                self.assertEqual(json.loads(message)["status"], 143)
                break
        seat.close()
        stream.close()


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
