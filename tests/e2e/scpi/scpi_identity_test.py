#!/usr/bin/python3
"""With SCPI driving it, the analyzer's outputs (TEST.PRN, the port log, the screen's picture and
text) are byte for byte those of the same run typed from a key script.

The session: centre and span with single sweeps, one more sweep, a new centre while paused, then
save and end. What it types, turn by turn, is the key script below.

    scpi_identity_test.py DSA98_BINARY EXAMPLES_FOLDER"""

import subprocess
import sys

from scpi_run import Client, Run, report

# Turn by turn: the two prompts; P at the first key poll (single sweeps); R in the pause, one
# sweep, P; R in the pause for the entry, one sweep, 0 at its key poll, the two prompts (the span
# as planned), P after the new sweep; ? in the pause.
KEY_SCRIPT = "500\n100\nP\nR\nP\nR\n0\n600\n100\nP\n?\n"
CAPTURES = ["--port-log", "port.log", "--screenshot", "screen.png", "--text-dump", "screen.txt"]
OUTPUTS = ["TEST.PRN", "port.log", "screen.png", "screen.txt"]


def outputs(run):
    files = {}
    for name in OUTPUTS:
        with open(run.path(name), "rb") as f:
            files[name] = f.read()
    return files


def main(binary, examples):
    failures = []
    scripted = Run(binary, examples, extra=[*CAPTURES, "--keys", "-"], scpi=False, stdin=subprocess.PIPE)
    _, script_err = scripted.process.communicate(KEY_SCRIPT.encode(), timeout=60)
    driven = Run(binary, examples, extra=CAPTURES)
    try:
        client = Client(driven)
        client.write("INIT:CONT OFF;:FREQ:CENT 500MHZ;SPAN 100MHZ")
        if client.query("*OPC?") != "1":
            failures.append("*OPC? after the first entry")
        client.write("INIT")
        if client.query("*OPC?") != "1":
            failures.append("*OPC? after INIT")
        client.write("FREQ:CENT 600MHZ")
        if client.query("*OPC?") != "1":
            failures.append("*OPC? after the new centre")
        client.write("SYST:EXIT:SAVE")
        status, _, err = driven.finish()
        if status != 0 or scripted.process.returncode != 0:
            failures.append(f"status {status} ({err}) and {scripted.process.returncode} ({script_err.decode()})")
        else:
            mine, theirs = outputs(driven), outputs(scripted)
            for name in OUTPUTS:
                if mine[name] != theirs[name]:
                    failures.append(f"{name} differs ({len(mine[name])} and {len(theirs[name])} bytes)")
            if mine["port.log"].count(b"\n") < 1000:
                failures.append("the port log holds no sweeps")
    finally:
        driven.close()
        scripted.close()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
