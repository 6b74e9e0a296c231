#!/usr/bin/python3
"""The bash completion of dsa98 completes options, their value words and file names, also in the
forms --option=value and ppdev:DEVICE, where bash cuts its own words at "=" and ":".

    completion_test.py BASH_COMPLETION"""

import glob
import os
import sys
import tempfile

from completion import complete

PORTS = sorted(glob.glob("/dev/parport[0-9]*")) or ["/dev/parport0"]

# command line (cursor at its end) -> what is offered
CASES = [
    ("dsa98 --disp", ["--display"]),
    ("dsa98 --sc", ["--scale", "--scene", "--scpi", "--scpi-allow", "--screenshot"]),
    ("dsa98 --display ", ["auto", "headless", "terminal", "window"]),
    ("dsa98 --display=w", ["window"]),
    ("dsa98 --display=", ["auto", "headless", "terminal", "window"]),
    ("dsa98 --clock v", ["virtual"]),
    ("dsa98 --status-pin ", ["ack", "busy", "error", "paperout", "select"]),
    ("dsa98 --rf ", sorted(["sim"] + ["ppdev:" + port for port in PORTS])),
    ("dsa98 --rf s", ["sim"]),
    # bash puts these in place of the part after the colon
    ("dsa98 --rf ppdev:", PORTS),
    ("dsa98 --rf=ppdev:/dev/par", PORTS),
    ("dsa98 --keys ", ["-", "b.txt", "picture.png", "scenes"]),
    ("dsa98 --screenshot ", ["picture.png", "scenes"]),
    ("dsa98 --workdir ", ["scenes"]),
    ("dsa98 --scene scenes/", ["scenes/demo.scene"]),
    ("dsa98 --csv=b", ["b.txt"]),
    ("dsa98 --sweeps ", []),
    ("dsa98 --sweeps 5 --ver", ["--version"]),
    ("dsa98 --waterfall --he", ["--help"]),
    ("dsa98 -- --dis", []),  # after "--" every word is the offset
    ("dsa98 15", []),
]


def main():
    completion = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "scenes"))
        for name in ("picture.png", "b.txt", "scenes/demo.scene"):
            open(os.path.join(folder, name), "w").close()
        for line, expected in CASES:
            got = complete(completion, line, folder)
            if got != sorted(expected):
                print(f"{line!r}: offers {got}, should offer {sorted(expected)}")
                failures += 1
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
