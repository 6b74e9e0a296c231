#!/usr/bin/python3
"""The remote seat's costs, measured on the loopback:

  - bytes a second and the server's processor time a second for each viewer, while the analyzer
    draws sweeps column by column (sequential drawing, real clock: the screen changes all the
    time) at spans 100 and 1600, with 1 and with 4 viewers;
  - the time from a key typed in the browser to the frame that shows it (a digit at the prompt);
  - the analyzer's sweep time with 0, 1 and 20 viewers and with one viewer that has stopped reading.

usage: bench/remote_seat_bench.py [BINARY] [--pass-time MICROSECONDS] [--seconds S]

BINARY defaults to build/release/dsa98. --pass-time (default 5) runs the real clock faster than
the RF unit (25) so that a sweep takes a second or two; the screen then changes faster than 30
frames a second, the server's busiest case. The server's time is that of its threads
("dsa98-net"), read from /proc."""

import argparse
import os
import statistics
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "web"))
import seat_harness as h  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def server_cpu_seconds(pid):
    """User and system time of the server's threads so far."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                if f.read().strip() != "dsa98-net":
                    continue
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except FileNotFoundError:
            pass
    return total / TICKS


class Viewer(threading.Thread):
    """A page's socket that reads every message (reading=False: one that has stalled)."""

    def __init__(self, port, reading=True):
        super().__init__(daemon=True)
        self.ws = h.WebSocket(port, "/api/seat", timeout=30)
        self.reading = reading
        self.bytes = 0
        self.frames = 0
        self.stop = False
        if reading:
            self.start()

    def run(self):
        try:
            while not self.stop:
                opcode, message = self.ws.recv()
                if opcode == 2:
                    self.bytes += len(message)
                    self.frames += 1
                if opcode == 8:
                    return
        except (ConnectionError, OSError):
            return

    def close(self):
        self.stop = True
        self.ws.close()


# A centre where the whole span can be swept.
CENTRES = {100: 100, 1600: 1000}


def sweeping_run(binary, span, pass_time):
    """Sequential drawing on the real clock of the demo scene (whose noise makes every sweep
    another picture), sweeping until killed."""
    scene = os.path.join(h.EXAMPLES, "scenes", "demo.scene")
    return h.Run(binary, ["--display", "headless", "--serve", "0", "--clock", "real", "--pass-time", str(pass_time),
                          "--scene", scene, "--keys", "-"], stdin=f"{CENTRES[span]}\n{span}\n>\n",
                 scene=None).wait_for_server()


def wait_sequential(run):
    h.wait_until(lambda: h.get_json(run.port, "/api/state")["sweeps"] >= 1, 120, "the first sweep")
    h.wait_until(lambda: (h.get_json(run.port, "/api/state")["settings"] or {}).get("mode") == "sequential"
                 or h.get_json(run.port, "/api/state")["sweeps"] >= 2, 120, "sequential drawing")


def traffic(binary, span, viewers, seconds, pass_time):
    run = sweeping_run(binary, span, pass_time)
    try:
        wait_sequential(run)
        watching = [Viewer(run.port) for _ in range(viewers)]
        time.sleep(1)  # past the whole first picture
        bytes0 = sum(v.bytes for v in watching)
        frames0 = sum(v.frames for v in watching)
        cpu0, wall0 = server_cpu_seconds(run.process.pid), time.monotonic()
        time.sleep(seconds)
        wall = time.monotonic() - wall0
        cpu = server_cpu_seconds(run.process.pid) - cpu0
        total = sum(v.bytes for v in watching) - bytes0
        frames = sum(v.frames for v in watching) - frames0
        for v in watching:
            v.close()
        return total / wall / viewers, frames / wall / viewers, cpu / wall / viewers
    finally:
        run.kill()


def sweep_time(binary, viewers, stalled, seconds, pass_time):
    run = sweeping_run(binary, 100, pass_time)
    try:
        wait_sequential(run)
        watching = [Viewer(run.port) for _ in range(viewers)]
        stuck = [Viewer(run.port, reading=False) for _ in range(stalled)]
        time.sleep(1)
        first = h.get_json(run.port, "/api/state")["sweeps"]
        start = time.monotonic()
        time.sleep(seconds)
        # Ends at a sweep's end, so that whole sweeps are counted.
        count = h.wait_until(lambda: (lambda n: n if n > first + 1 else 0)(h.get_json(run.port, "/api/state")["sweeps"]),
                             120, "two sweeps")
        end = time.monotonic()
        for v in watching + stuck:
            v.close()
        return (end - start) / (count - first)
    finally:
        run.kill()


def key_to_frame(binary, keys=12):
    """Digits typed at the centre prompt of a headless seat: from the keydown to the frame drawn."""
    from selenium.webdriver.common.by import By
    run = h.Run(binary, ["--display", "headless", "--serve", "0"]).wait_for_server()
    driver = h.chromium()
    try:
        driver.get(run.url)
        h.wait_until(lambda: driver.execute_script("return window.dsa98.frames") > 0, 20, "the first frame")
        picture = driver.find_element(By.ID, "picture")
        latencies = []
        for i in range(keys):
            drawn = driver.execute_script("return window.dsa98.framesDrawn.length")
            picture.send_keys("1" if i % 2 == 0 else "\b")  # a digit, then its Backspace
            h.wait_until(lambda: driver.execute_script("return window.dsa98.framesDrawn.length") > drawn, 10, "the frame")
            sent = driver.execute_script("return window.dsa98.keysSent[window.dsa98.keysSent.length - 1]")
            shown = driver.execute_script("return window.dsa98.framesDrawn[window.dsa98.framesDrawn.length - 1]")
            latencies.append(shown - sent)
            time.sleep(0.1)
        return latencies
    finally:
        h.quit_browser(driver)
        run.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default=os.path.join(ROOT, "build", "release", "dsa98"))
    parser.add_argument("--pass-time", type=float, default=5)
    parser.add_argument("--seconds", type=float, default=8)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    print(f"# remote seat, {binary}, pass time {args.pass_time} us, load {os.getloadavg()[0]:.1f}")
    print("| figure | value |")
    print("|---|---|")
    for span in (100, 1600):
        for viewers in (1, 4):
            rate, frames, cpu = traffic(binary, span, viewers, args.seconds, args.pass_time)
            print(f"| span {span}, {viewers} viewer{'s' if viewers > 1 else ''}: per viewer | "
                  f"{rate / 1000:.1f} kB/s, {frames:.1f} frames/s, server {cpu * 100:.2f} % of a processor |")
    latencies = key_to_frame(binary)
    print(f"| key to frame in the browser (median, max of {len(latencies)}) | "
          f"{statistics.median(latencies):.1f} ms, {max(latencies):.1f} ms |")
    base = sweep_time(binary, 0, 0, args.seconds, args.pass_time)
    print(f"| sweep time at span 100, no viewer | {base:.3f} s |")
    for viewers, stalled, label in ((1, 0, "1 viewer"), (20, 0, "20 viewers"), (0, 1, "1 stalled viewer")):
        t = sweep_time(binary, viewers, stalled, args.seconds, args.pass_time)
        print(f"| sweep time at span 100, {label} | {t:.3f} s ({(t / base - 1) * 100:+.1f} %) |")


if __name__ == "__main__":
    main()
