#!/usr/bin/python3
"""`dsa98 --help`, the manual page and the bash completion name the same options, and offer the
same words for the options that take one of a few words (--display, --clock, --status-pin, --rf).

    options_agree_test.py DSA98_BINARY MANUAL_PAGE BASH_COMPLETION

Each difference is one line that says which option is missing from which side."""

import re
import subprocess
import sys

from completion import complete


def help_options(binary):
    """{option: [value words]} from --help: "  --display auto|window|terminal|headless  ..." and
    "  -h, --help  ...". An argument in lower case or digits, such as sim|ppdev:DEVICE or
    16:10|4:3, is a list of words; FILE, N or MHZ are placeholders."""
    text = subprocess.run([binary, "--help"], check=True, capture_output=True, text=True).stdout
    options = {}
    for line in text.splitlines():
        match = re.match(r"\s+((?:-\w, )?--[\w-]+)(?: (\S+))?", line)
        if not match:
            continue
        words = [w for w in (match.group(2) or "").split("|") if re.fullmatch(r"[a-z0-9]+(:\w*)?", w)]
        # ppdev:DEVICE is the word "ppdev:" and a name; 4:3 is a word of its own.
        words = [w.split(":")[0] + ":" if re.fullmatch(r"\w+:[A-Z]+", w) else w for w in words]
        for name in match.group(1).split(", "):
            options[name] = words
    return options


def manual_options(page):
    """{option: [value words]} from the `.It Fl ...` lines of the OPTIONS section: the words are
    the `Cm` words of the line ("ppdev\\&:" read as "ppdev:")."""
    options = {}
    section = None
    for line in open(page, encoding="utf-8"):
        if line.startswith(".Sh "):
            section = line[4:].strip()
        if section != "OPTIONS" or not line.startswith(".It Fl "):
            continue
        tokens = line.replace("\\&", "").split()
        names = ["-" + tokens[i + 1] for i, t in enumerate(tokens) if t == "Fl" and i + 1 < len(tokens)]
        words = []
        for i, token in enumerate(tokens):
            if token == "Cm" or (token == "|" and words):
                if i + 1 < len(tokens) and tokens[i + 1] not in ("Ns", "Cm"):
                    words.append(tokens[i + 1])
        for name in names:
            options[name] = words
    return options


def compare(left_name, left, right_name, right):
    """One line for each option that one side names and the other does not, and for each option
    whose words differ."""
    problems = []
    for name in sorted(set(left) - set(right)):
        problems.append(f"{left_name} names {name}, {right_name} does not")
    for name in sorted(set(right) - set(left)):
        problems.append(f"{right_name} names {name}, {left_name} does not")
    for name in sorted(set(left) & set(right)):
        if sorted(left[name]) != sorted(right[name]):
            problems.append(f"{name}: {left_name} offers {' '.join(left[name]) or 'no words'}, "
                            f"{right_name} {' '.join(right[name]) or 'no words'}")
    return problems


def main():
    binary, page, completion = sys.argv[1:4]
    from_help = help_options(binary)
    from_manual = manual_options(page)
    if len(from_help) < 2 or len(from_manual) < 2:
        print(f"read {len(from_help)} options from --help and {len(from_manual)} from {page}")
        return 1
    completed = complete(completion, "dsa98 -")
    from_completion = {}
    for name in completed:
        words = complete(completion, f"dsa98 {name} ") if from_help.get(name) else []
        # ppdev:/dev/parport0 is offered whole; the option's word is what comes before the device.
        from_completion[name] = sorted({w.split(":")[0] + ":" if re.fullmatch(r"\w+:/.*", w) else w for w in words})
    problems = (compare("--help", from_help, "the manual page", from_manual) +
                compare("--help", from_help, "the bash completion", from_completion))
    for problem in problems:
        print(problem)
    print(f"{len(from_help)} options in --help; {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
