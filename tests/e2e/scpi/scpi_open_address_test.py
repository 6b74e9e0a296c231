#!/usr/bin/python3
"""SCPI on every address: stderr warns at once that it has no authentication; --scpi-allow keeps
out a client of another block (this test's own, through 127.0.0.1) and lets one of its block in;
an address in use is an error with status 2 before the run starts.

    scpi_open_address_test.py DSA98_BINARY EXAMPLES_FOLDER"""

import socket
import subprocess
import sys

from scpi_run import Run, free_port, report


def served(port):
    """True when the server answers *OPC?; False when it closes the connection."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        try:
            s.sendall(b"*OPC?\n")
            return s.recv(16) == b"1\n"
        except OSError:
            return False


def main(binary, examples):
    failures = []
    port = free_port()
    kept_out = Run(binary, examples, extra=["--scpi", f"0.0.0.0:{port}", "--scpi-allow", "192.0.2.0/24"], scpi=False)
    let_in = None
    try:
        kept_out.port = port
        kept_out.wait_listening()
        if served(port):
            failures.append("a client outside --scpi-allow was served")
        # The warning is on stderr at once, before the run's own messages.
        kept_out.process.terminate()
        status, _, err = kept_out.finish()
        if "has no authentication" not in err or f"0.0.0.0:{port}" not in err:
            failures.append(f"no warning: {err!r}")
        if status != 143:
            failures.append(f"status {status} after SIGTERM")

        let_in = Run(binary, examples, extra=["--scpi", f"0.0.0.0:{port}", "--scpi-allow", "127.0.0.0/8"], scpi=False)
        let_in.port = port
        let_in.wait_listening()
        if not served(port):
            failures.append("a client inside --scpi-allow was not served")
        second = subprocess.run([binary, "--display", "headless", "--scpi", f"127.0.0.1:{port}"],
                                cwd=let_in.folder, capture_output=True, text=True, timeout=30)
        if second.returncode != 2 or "cannot listen there" not in second.stderr:
            failures.append(f"a port in use: status {second.returncode}, {second.stderr!r}")
    finally:
        kept_out.close()
        if let_in:
            let_in.close()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
