#!/usr/bin/python3
"""Bad input to the SCPI server: a line longer than 64 KiB, binary garbage, 10 000 commands in
one line, a thousand clients, a client that never reads its replies. Each gets its error or is
closed, the server's memory stays bounded, and the analyzer goes on sweeping as before.

    scpi_bad_input_test.py DSA98_BINARY EXAMPLES_FOLDER"""

import os
import resource
import socket
import sys
import time

from scpi_run import Client, Run, report

MAX_CLIENTS = 16


def resident_kib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main(binary, examples):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
    run = Run(binary, examples)
    failures = []

    def check(holds, what):
        if not holds:
            failures.append(what)

    try:
        client = Client(run)
        client.write("INIT:CONT OFF;:FREQ:CENT 433.92MHZ;SPAN 100MHZ")
        check(client.query("*OPC?") == "1", "the first entry")
        sweep_time = float(client.query("SWE:TIME?"))
        start_kib = resident_kib(run.process.pid)

        # A line beyond 64 KiB is dropped with -100; the next line is served.
        client.write("*IDN?;" * 12000)
        check(client.query("*IDN?").startswith("dsa98,"), "*IDN? after the long line")
        check(client.errors() == [-100], "the long line's error")

        # Bytes that are no text: -100 for the line, nothing else.
        client.write("\x00\xff\x1b[2J\x07garbage\x80;*RST")
        check(client.errors() == [-100], "binary garbage")
        check(client.query("INIT:CONT?") == "0", "garbage did not reset")

        # Ten thousand commands in one line: ten thousand replies in one line.
        reply = client.query(";".join(["*OPC?"] * 10000))
        check(reply == ";".join(["1"] * 10000), f"10000 commands: {len(reply)} bytes back")

        # A thousand clients, in waves of 40: at most MAX_CLIENTS are served at once and each
        # other is closed at once; the one already connected keeps its place.
        served = []
        deadline = time.monotonic() + 60
        for wave in range(25):
            sockets = []
            for _ in range(40):
                s = socket.create_connection(("127.0.0.1", run.port), timeout=5)
                sockets.append(s)
            answered = 0
            for s in sockets:
                try:
                    s.sendall(b"*OPC?\n")
                    if s.recv(16) == b"1\n":
                        answered += 1
                except OSError:
                    pass
            served.append(answered)
            for s in sockets:
                s.close()
            time.sleep(0.05)
            if time.monotonic() > deadline:
                failures.append("a thousand clients took more than 60 s")
                break
        check(max(served) <= MAX_CLIENTS - 1 and min(served) >= 1, f"clients served per wave {served}")
        check(client.query("*OPC?") == "1", "the first client after the thousand")

        # A client that asks and never reads is closed once its replies pile up.
        greedy = socket.create_connection(("127.0.0.1", run.port), timeout=5)
        closed = False
        for _ in range(20000):
            try:
                greedy.sendall(b"TRAC?\n")
            except OSError:
                closed = True
                break
        if not closed:
            greedy.settimeout(5)
            try:
                while greedy.recv(1 << 20):
                    pass
                closed = True
            except OSError:
                closed = True
        greedy.close()
        check(closed, "the client that never reads was not closed")

        # The analyzer went on as before.
        client.write("INIT")
        check(client.query("*OPC?") == "1", "a sweep after it all")
        check(len(client.query("TRAC?").split(",")) == 501, "the trace after it all")
        after = float(client.query("SWE:TIME?"))
        check(abs(after - sweep_time) <= 1e-9 + 0.01 * sweep_time, f"sweep time {sweep_time} then {after}")
        grown = resident_kib(run.process.pid) - start_kib
        check(grown < 64 * 1024, f"memory grew by {grown} KiB")
        client.write("SYST:EXIT:SAVE")
        status, _, err = run.finish()
        check(status == 0, f"status {status}: {err}")
    finally:
        run.close()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
