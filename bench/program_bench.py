#!/usr/bin/env python3
"""The whole program, headless on the virtual clock and the simulated RF unit.

Reports, measured in one run of this script:
  - the time to the first sweep (start-up, calibration, entry, one sweep drawn),
  - sweeps per second at spans 12.5, 100 and 1600 MHz (from runs of 1 and 1 + N sweeps),
  - the peak memory (resident set) of the largest run.

usage: bench/program_bench.py [BINARY]   (default build/release/dsa98)
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "dsa98")
EXTRA_SWEEPS = 20


def run(workdir, span, sweeps):
    keys = os.path.join(workdir, "keys.txt")
    with open(keys, "w") as f:
        f.write(f"500\n{span}\n")
    start = time.perf_counter()
    subprocess.run([BINARY, "--display", "headless", "--workdir", workdir, "--keys", keys,
                    "--sweeps", str(sweeps)], check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def best_of(times, workdir, span, sweeps):
    return min(run(workdir, span, sweeps) for _ in range(times))


def main():
    workdir = tempfile.mkdtemp(prefix="dsa98-bench-")
    try:
        shutil.copy(os.path.join(ROOT, "examples", "BASE.DAT"), workdir)
        first = best_of(5, workdir, "100", 1)
        print(f"time to the first sweep (span 100 MHz): {first * 1000:.1f} ms")
        for span in ("12.5", "100", "1600"):
            one = best_of(3, workdir, span, 1)
            many = best_of(3, workdir, span, 1 + EXTRA_SWEEPS)
            per_sweep = (many - one) / EXTRA_SWEEPS
            print(f"span {span:>6} MHz: {per_sweep * 1000:8.2f} ms per sweep, {1 / per_sweep:8.1f} sweeps per second")
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        print(f"peak memory of the largest run: {peak_kib / 1024:.1f} MiB")
    finally:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
