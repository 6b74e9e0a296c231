#!/usr/bin/env python3
"""The processor an interactive front end takes while it sweeps the simulated RF unit.

Runs the program in a terminal (a tmux server of its own) and, where Xvfb is there, in a window, at
centre 500 MHz and span 100 MHz on the simulated unit, paced (the default: the real unit's sweep
time) and with --sweep-rate max (as fast as the computer goes), and reports, measured in this run:
  - the share of one processor each run took over the same stretch of sweeping (user + system time
    of the program from /proc, over wall time),
  - the sweeps it drew in that stretch (the host layer's CSV counts them),
  - the ratio of the paced run's processor time to the unpaced one's.

usage: bench/pacing_bench.py [BINARY] [--seconds S]   (default build/release/dsa98, 10 s)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICKS = os.sysconf("SC_CLK_TCK")
SETTLE_S = 2.0  # start-up, the delay calibration and the first entry are not counted


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def sweeps_in(csv):
    try:
        with open(csv) as f:
            for line in f:
                if line.startswith("# dsa98 sweep "):
                    return int(line.split()[3])
    except (OSError, ValueError, IndexError):
        pass
    return 0


def program_pid(parent):
    """The program itself: the newest process of that name below `parent`."""
    for _ in range(200):
        out = subprocess.run(["pgrep", "-n", "-P", str(parent), "dsa98"], stdout=subprocess.PIPE, text=True)
        if out.stdout.strip():
            return int(out.stdout.split()[0])
        time.sleep(0.05)
    return None


def measure(pid, csv, seconds):
    time.sleep(SETTLE_S)
    cpu0, sweeps0, t0 = cpu_seconds(pid), sweeps_in(csv), time.monotonic()
    time.sleep(seconds)
    cpu1, sweeps1, t1 = cpu_seconds(pid), sweeps_in(csv), time.monotonic()
    return (cpu1 - cpu0) / (t1 - t0), sweeps1 - sweeps0


def in_terminal(binary, workdir, extra, seconds):
    # A socket of its own for each run: the server of the run before may still be going away.
    socket = os.path.join(workdir, f"tmux-{len(extra)}.sock")
    csv = os.path.join(workdir, "sweeps.csv")
    command = [binary, "--display", "terminal", "--workdir", workdir, "--center", "500", "--span", "100",
               "--csv", csv, *extra]
    subprocess.run(["tmux", "-S", socket, "-f", "/dev/null", "new-session", "-d", "-x", "120", "-y", "40",
                    " ".join(command)], check=True)
    try:
        server = subprocess.run(["tmux", "-S", socket, "display-message", "-p", "#{pane_pid}"],
                                stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
        pid = int(server) if os.path.basename(os.readlink(f"/proc/{server}/exe")).startswith("dsa98") \
            else program_pid(int(server))
        return measure(pid, csv, seconds)
    finally:
        subprocess.run(["tmux", "-S", socket, "kill-server"], stderr=subprocess.DEVNULL)
        os.remove(csv) if os.path.exists(csv) else None


def in_window(binary, workdir, extra, seconds):
    csv = os.path.join(workdir, "sweeps.csv")
    display = ":%d" % (90 + os.getpid() % 800)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1366x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        env = dict(os.environ, DISPLAY=display)
        child = subprocess.Popen([binary, "--display", "window", "--workdir", workdir, "--center", "500",
                                  "--span", "100", "--csv", csv, *extra], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            return measure(child.pid, csv, seconds)
        finally:
            child.terminate()
            child.wait(timeout=10)
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)
        os.remove(csv) if os.path.exists(csv) else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default=os.path.join(ROOT, "build", "release", "dsa98"))
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    workdir = tempfile.mkdtemp(prefix="dsa98-pacing-")
    try:
        shutil.copy(os.path.join(ROOT, "examples", "BASE.DAT"), workdir)
        seats = [("terminal", in_terminal)] if shutil.which("tmux") else []
        if shutil.which("Xvfb"):
            seats.append(("window", in_window))
        if not seats:
            sys.exit("bench/pacing_bench.py: neither tmux nor Xvfb is there")
        print(f"span 100 MHz on the simulated unit, {args.seconds:.0f} s of sweeping each")
        print(f"{'front end':10} {'pace':18} {'processor':>10} {'sweeps':>8}")
        for name, seat in seats:
            paced = seat(binary, workdir, [], args.seconds)
            unpaced = seat(binary, workdir, ["--sweep-rate", "max"], args.seconds)
            print(f"{name:10} {'real unit (default)':18} {paced[0] * 100:9.1f}% {paced[1]:8d}")
            print(f"{name:10} {'--sweep-rate max':18} {unpaced[0] * 100:9.1f}% {unpaced[1]:8d}")
            if unpaced[0] > 0:
                print(f"{name:10} paced / unpaced processor time: {paced[0] / unpaced[0]:.3f}")
    finally:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
