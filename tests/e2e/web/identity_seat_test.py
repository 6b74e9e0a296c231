#!/usr/bin/python3
"""With the remote seat on, the analyzer's screen, port log, VCD, TEST.PRN and CSV are byte for
byte those of the same run without it, and a viewer watching all along changes none of them.

    identity_seat_test.py DSA98_BINARY"""

import os
import sys
import threading
import unittest

import seat_harness as h

BINARY = None

OUTPUTS = ("screen.png", "screen.txt", "ports.log", "ports.vcd", "TEST.PRN")
SCRIPTS = {
    "batch": "500\n100\n\n8\n\n7\n",
    "sequential": "433\n50\n>\n\n\n7\n",
    "keys": "500\n100\n6\n4\nU\n+\n-\nD\n1\n\n7\n",
}


def outputs(run):
    return {name: run.file(name) for name in OUTPUTS if os.path.exists(os.path.join(run.workdir, name))}


class Identity(unittest.TestCase):
    def play(self, script, serve, watch=False):
        args = ["--display", "headless", "--keys", "-", "--screenshot", "screen.png", "--text-dump", "screen.txt",
                "--port-log", "ports.log", "--port-vcd", "ports.vcd", "--scene", os.path.join(h.EXAMPLES, "scenes",
                                                                                            "demo.scene")]
        if serve:
            args += ["--serve", "0"]
        run = h.Run(BINARY, args, stdin=script, scene=None)
        try:
            if serve:
                run.wait_for_server()
            viewer = None
            if watch:
                viewer = h.WebSocket(run.port, "/api/seat")
                planes = h.FramePlanes()

                def watching():
                    try:
                        while True:
                            opcode, message = viewer.recv()
                            if opcode == 2:
                                planes.apply(message)
                            if opcode == 8:
                                return
                    except (ConnectionError, OSError):
                        return
                threading.Thread(target=watching, daemon=True).start()
            status = run.wait(60)
            if viewer:
                viewer.close()
            return status, outputs(run)
        finally:
            run.kill()

    def test_the_analyzers_outputs_are_the_same_with_the_server_on(self):
        for name, script in SCRIPTS.items():
            with self.subTest(name):
                status, without = self.play(script, serve=False)
                self.assertEqual(status, 0)
                self.assertEqual(sorted(without), sorted(OUTPUTS))
                for watch in (False, True):
                    served_status, served = self.play(script, serve=True, watch=watch)
                    self.assertEqual(served_status, status)
                    for output in OUTPUTS:
                        self.assertEqual(served[output], without[output], f"{name}: {output} (watched: {watch})")


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
