"""Runs the bash completion of dsa98 as bash would on one command line."""

import os
import re
import subprocess


def complete(completion, line, folder="/"):
    """What the completion offers with the cursor at the end of `line`, sorted, for a shell in
    `folder`."""
    # bash cuts its words at blanks and makes "=" and ":" words of their own.
    words = re.findall(r"[=:]|[^\s=:]+", line) + ([""] if line[-1:] in " =:" else [])
    script = (
        'source "$1" || exit 2; shift; COMP_LINE="$1"; COMP_POINT=${#COMP_LINE}; shift; COMP_WORDS=("$@"); '
        'COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _dsa98; printf "%s\\n" "${COMPREPLY[@]}"')
    result = subprocess.run(["bash", "-c", script, "bash", os.path.abspath(completion), line] + words,
                            check=True, capture_output=True, text=True, cwd=folder)
    return sorted(w for w in result.stdout.splitlines() if w)
