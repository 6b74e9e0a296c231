#!/usr/bin/python3
"""The remote seat's data API against what the analyzer itself writes: the JSON sweep is the CSV
of the same sweep and TEST.PRN's trace, and keys posted to /api/keys drive a run to the same
TEST.PRN as the same key script played headless.

    api_seat_test.py DSA98_BINARY"""

import json
import os
import sys
import time
import unittest

import seat_harness as h

BINARY = None


def csv_rows(text):
    lines = [line for line in text.splitlines() if line and not line.startswith("#")]
    header = lines[0].split(",")
    return [dict(zip(header, line.split(","))) for line in lines[1:]]


def test_prn_values(data):
    """The 500 values of columns 1..500 after centre, span, offset and the empty line."""
    lines = data.decode("ascii").splitlines()
    return [int(float(v)) for v in lines[4:] if v.strip()]


class DataApi(unittest.TestCase):
    def setUp(self):
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            run.kill()

    def start(self, args, stdin=None):
        run = h.Run(BINARY, args, stdin=stdin).wait_for_server()
        self.runs.append(run)
        return run

    def test_the_json_sweep_is_the_csv_and_test_prn(self):
        # Three sweeps, the pause; the script used up there, the pause waits for the seat.
        run = self.start(["--display", "headless", "--serve", "0", "--keys", "-", "--csv", "sweep.csv"],
                         stdin="100\n50\n\n\nP\n")
        h.wait_until(lambda: h.get_json(run.port, "/api/state")["sweeps"] == 3, 20, "three sweeps")
        time.sleep(0.3)
        self.assertEqual(h.get_json(run.port, "/api/state")["sweeps"], 3)  # paused

        sweep = h.get_json(run.port, "/api/sweep")
        status, headers, csv = h.request(run.port, "GET", "/api/sweep.csv")
        self.assertEqual(status, 200)
        self.assertTrue(headers["Content-Type"].startswith("text/csv"))
        # The same CSV as --csv, which the host layer wrote for the same sweep.
        h.wait_until(lambda: os.path.exists(os.path.join(run.workdir, "sweep.csv")), 10, "the --csv file")
        self.assertEqual(csv, run.file("sweep.csv"))
        rows = csv_rows(csv.decode())
        self.assertEqual(len(rows), 501)
        self.assertEqual(sweep["sweep"], 3)
        self.assertEqual(len(sweep["frequencyMHz"]), 501)
        for i, row in enumerate(rows):
            self.assertEqual(sweep["frequencyMHz"][i], float(row["frequency_mhz"]), i)
            self.assertEqual(sweep["trace"][i], int(row["trace"]), i)
            self.assertEqual(sweep["levelDb"][i], float(row["level_dbm"]), i)
        state = h.get_json(run.port, "/api/state")
        self.assertEqual(state["settings"]["centerMHz"], 100.0)
        self.assertEqual(state["settings"]["stepMHz"], 0.05)  # the single 0.05 shown as itself

        # "?" in the pause saves TEST.PRN and ends: its trace is the JSON's of columns 1..500.
        self.assertEqual(h.request(run.port, "POST", "/api/keys", body=b"?\n")[0], 200)
        self.assertEqual(run.wait(), 0, run.stderr())
        self.assertEqual(test_prn_values(run.file("TEST.PRN")), sweep["trace"][1:])

    def test_posted_keys_drive_a_run_as_the_key_script_does(self):
        script = "100\n50\n\n8\n\n{f2}\n7\n"
        played = h.Run(BINARY, ["--display", "headless", "--keys", "-"], stdin=script)
        self.runs.append(played)
        self.assertEqual(played.wait(), 0, played.stderr())

        run = self.start(["--display", "headless", "--serve", "0"])
        status, _, body = h.request(run.port, "POST", "/api/keys", body=b"100\n50\n{nonsense\xff}\n")
        self.assertEqual(status, 400)  # refused whole: nothing of it is typed
        self.assertIn("line 3", json.loads(body)["error"])
        self.assertEqual(h.request(run.port, "POST", "/api/keys", body=script.encode())[0], 200)
        self.assertEqual(run.wait(60), 0, run.stderr())
        self.assertEqual(run.file("TEST.PRN"), played.file("TEST.PRN"))

    def test_the_stream_gives_each_sweep_and_the_end(self):
        run = self.start(["--display", "headless", "--serve", "0", "--center", "100", "--span", "12.5"])
        stream = h.WebSocket(run.port, "/api/stream")
        self.assertTrue(stream.open)
        numbers = []
        while len(numbers) < 2:
            opcode, message = stream.recv()
            self.assertEqual(opcode, 1)
            numbers.append(json.loads(message)["sweep"])
        self.assertEqual(numbers[1], numbers[0] + 1)  # paced sweeps: every one of them
        self.assertEqual(h.request(run.port, "POST", "/api/keys", body=b"7\n")[0], 200)
        while True:
            opcode, message = stream.recv()
            if opcode == 8:
                self.fail("closed without the ending")
            ending = json.loads(message)
            if ending.get("type") == "ended":
                break
        self.assertEqual(ending["status"], 0)
        self.assertEqual(run.wait(), 0)
        stream.close()


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
