#!/usr/bin/python3
"""`cmake --install` into a DESTDIR puts every file where it belongs, and what is installed works
from there: the program, the menu's starter with its work folder, the texts that name files.

    install_test.py CMAKE BUILD_DIR PREFIX VERSION UDEV_RULE WINDOW_MODULE

UDEV_RULE and WINDOW_MODULE are the full paths at which the udev rule and the window's module
are installed under PREFIX's tree."""

import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

ICON_SIZES = (16, 32, 48, 64, 128, 256)


def expected_files(prefix, udev_rule, window_module):
    relative = ["bin/dsa98", "libexec/dsa98/menu-start", "share/man/man1/dsa98.1",
                "share/applications/dsa98.desktop", "share/bash-completion/completions/dsa98",
                "share/doc/dsa98/README.md", "share/doc/dsa98/copyright", "share/doc/dsa98/changelog",
                "share/doc/dsa98/docs/install.md", "share/dsa98/examples/BASE.DAT",
                "share/dsa98/examples/demo.keys", "share/dsa98/examples/scenes/demo.scene"]
    relative += [f"share/icons/hicolor/{n}x{n}/apps/dsa98.png" for n in ICON_SIZES]
    return [os.path.join(prefix, path) for path in relative] + [udev_rule, window_module]


class Check:
    def __init__(self):
        self.failures = 0
        self.count = 0

    def that(self, condition, what):
        self.count += 1
        if not condition:
            print("FAILED:", what)
            self.failures += 1


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def main():
    cmake, build, prefix, version, udev_rule, window_module = sys.argv[1:7]
    check = Check()
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "root")
        installed = run([cmake, "--install", build], env=dict(os.environ, DESTDIR=root))
        check.that(installed.returncode == 0, f"cmake --install: {installed.stderr}")
        inside = lambda path: root + path  # a full path of the installed system, in the DESTDIR
        for path in expected_files(prefix, udev_rule, window_module):
            check.that(os.path.isfile(inside(path)), f"{path} installed")
        for program in ("bin/dsa98", "libexec/dsa98/menu-start"):
            check.that(os.access(inside(os.path.join(prefix, program)), os.X_OK), f"{program} executable")

        binary = inside(os.path.join(prefix, "bin/dsa98"))
        shown = run([binary, "--version"])
        check.that(shown.stdout == f"dsa98 {version}\n", f"--version shows {shown.stdout!r}")

        # The installed program finds the installed window's module (here on SDL's offscreen
        # driver, which needs no display): a window run of one sweep ends well.
        window_env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        window_env.update(SDL_VIDEODRIVER="offscreen", ASAN_OPTIONS="detect_leaks=0")
        work = os.path.join(scratch, "window")
        os.makedirs(work)
        shutil.copy(inside(os.path.join(prefix, "share/dsa98/examples/BASE.DAT")), work)
        window = run([binary, "--display", "window", "--workdir", work, "--center", "500", "--span", "100",
                      "--sweeps", "1"], env=window_env)
        check.that(window.returncode == 0, f"a window run with the installed module: {window.stderr.strip()}")

        # The desktop entry starts the menu's starter by its full path, with the installed icon.
        entry = open(inside(os.path.join(prefix, "share/applications/dsa98.desktop")), encoding="utf-8").read()
        exec_line = re.search(r"^Exec=(\S+)$", entry, re.M)
        check.that(exec_line and exec_line.group(1) == os.path.join(prefix, "libexec/dsa98/menu-start"),
                   f"Exec= names the starter: {exec_line and exec_line.group(0)}")
        check.that(re.search(r"^Icon=dsa98$", entry, re.M), "Icon=dsa98")
        if exec_line:
            start_from_menu(check, inside(exec_line.group(1)), inside(prefix), scratch)

        # What the texts name is there: the rule that the parallel port's message names, and the
        # rule and the examples that the manual page names.
        port = run([binary, "--rf", "ppdev:" + os.path.join(scratch, "no-such-port"), "--display", "headless"])
        check.that(port.returncode == 2 and os.path.basename(udev_rule) in port.stderr,
                   f"the port's message names {os.path.basename(udev_rule)}: {port.stderr.strip()}")
        page = open(inside(os.path.join(prefix, "share/man/man1/dsa98.1")), encoding="utf-8").read()
        named = {path.rstrip("/") for path in re.findall(r"^\.Pa (/\S+)", page, re.M)}
        check.that(udev_rule in named, f"the manual page names {udev_rule}")
        for path in named:
            if not path.startswith("/dev/"):
                check.that(os.path.exists(inside(path)), f"{path}, named by the manual page, installed")
    print(f"{check.count - check.failures} passed, {check.failures} failed")
    return 1 if check.failures else 0


def start_from_menu(check, starter, prefix_in_root, scratch):
    """The starter runs the analyzer in ~/dsa98, made at its first start with the shipped
    BASE.DAT, and keeps a BASE.DAT that is there already."""
    home = os.path.join(scratch, "home")
    os.mkdir(home)
    keys = os.path.join(scratch, "keys")
    with open(keys, "w") as f:
        f.write("500\n100\n\n")
    env = dict(os.environ, HOME=home)
    run_args = [starter, "--display", "headless", "--keys", keys, "--sweeps", "1", "--text-dump", "dump.txt"]
    first = run(run_args, env=env)
    folder = os.path.join(home, "dsa98")
    shipped = os.path.join(prefix_in_root, "share/dsa98/examples/BASE.DAT")
    check.that(first.returncode == 0, f"first start from the menu: status {first.returncode} {first.stderr}")
    check.that(os.path.isfile(os.path.join(folder, "BASE.DAT")) and
               filecmp.cmp(shipped, os.path.join(folder, "BASE.DAT"), shallow=False),
               "the first start copies the shipped BASE.DAT into ~/dsa98")
    check.that(os.path.isfile(os.path.join(folder, "dump.txt")), "the run's outputs land in ~/dsa98")

    # The user's own adjustments: display offset 401 instead of the shipped 400.
    own = open(shipped, "rb").read().replace(b" 400", b" 401", 1)
    with open(os.path.join(folder, "BASE.DAT"), "wb") as f:
        f.write(own)
    second = run(run_args, env=env)
    check.that(second.returncode == 0, f"second start: status {second.returncode} {second.stderr}")
    check.that(open(os.path.join(folder, "BASE.DAT"), "rb").read() == own, "a BASE.DAT there already is kept")
    dump = open(os.path.join(folder, "dump.txt"), encoding="utf-8").read()
    check.that("Bias = 401" in dump, "the run reads the BASE.DAT of ~/dsa98")


if __name__ == "__main__":
    sys.exit(main())
