"""A headless dsa98 with --scpi on a free loopback port, for the SCPI tests.

Every test here connects to 127.0.0.1 only and bounds its loops in count and time."""

import os
import shutil
import socket
import subprocess
import tempfile
import time

SCENE = """seed 5
noise -85 0.5
carrier 433.92 -30
carrier 436.5 -45
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Run:
    """dsa98 in a folder of its own with the shipped BASE.DAT and a scene of two carriers."""

    def __init__(self, binary, examples, extra=(), scpi=True, stdin=subprocess.DEVNULL):
        self.folder = tempfile.mkdtemp(prefix="dsa98-scpi-")
        shutil.copy(os.path.join(examples, "BASE.DAT"), self.folder)
        self.scene = os.path.join(self.folder, "test.scene")
        with open(self.scene, "w", encoding="ascii") as f:
            f.write(SCENE)
        self.port = free_port()
        args = [binary, "--display", "headless", "--scene", self.scene, *extra]
        if scpi:
            args += ["--scpi", f"127.0.0.1:{self.port}"]
        self.process = subprocess.Popen(args, cwd=self.folder, stdin=stdin,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if scpi:
            self.wait_listening()

    def path(self, name):
        return os.path.join(self.folder, name)

    def wait_listening(self, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise RuntimeError("dsa98 ended before it listened: " + self.process.stderr.read().decode())
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("dsa98 did not listen on its SCPI port")

    def connect(self, timeout=20):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=timeout)
        return s

    def finish(self, seconds=30):
        """The exit status, stdout and stderr once the run has ended (killed after `seconds`)."""
        try:
            out, err = self.process.communicate(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
            raise AssertionError("dsa98 did not end: " + err.decode())
        return self.process.returncode, out.decode(), err.decode()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()
        shutil.rmtree(self.folder, ignore_errors=True)


class Client:
    """A plain socket client: a line out, a line back."""

    def __init__(self, run, timeout=20):
        self.socket = run.connect(timeout)
        self.file = self.socket.makefile("rwb")

    def write(self, line):
        self.file.write(line.encode("latin-1") + b"\n")
        self.file.flush()

    def query(self, line):
        self.write(line)
        reply = self.file.readline()
        if not reply.endswith(b"\n"):
            raise AssertionError(f"no reply to {line!r}")
        return reply[:-1].decode("latin-1")

    def errors(self):
        codes = []
        for _ in range(40):
            code = int(self.query("SYST:ERR?").split(",")[0])
            if code == 0:
                return codes
            codes.append(code)
        raise AssertionError("the error queue does not end")

    def close(self):
        self.file.close()
        self.socket.close()


def report(failures):
    """Each failure on a line, the closing count that ctest's log shows; the exit status."""
    for failure in failures:
        print("FAILED:", failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0
