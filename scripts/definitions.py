#!/usr/bin/env python3
"""Where each function of the program's own code is defined.

A function declared in X.h is defined in X.cpp or inline in X.h, so that a reader who opens the
file pair of a header finds its code. The exceptions are the interfaces that each system defines
in its own files (INTERFACES); their definitions may lie only in the folders or files named there.
What the backends define (SAME_NAMED) lies in the same-named file in each backend's folder, so that
a reader who knows where a function is in one backend finds it in the other. The two backends are
never linked together and name their classes alike: a definition in one backend's folder may
answer a declaration in the other's headers.
Universal Ctags (Debian: universal-ctags) lists the declarations and definitions.

  scripts/definitions.py              exit status 1 on a function defined away from its header
  scripts/definitions.py --root DIR   the same for another tree with the same folders
"""

import argparse
import json
import pathlib
import re
import shutil
import subprocess
import sys

from include_graph import LAYERS

# An interface header -> where its definitions lie instead of beside it.
INTERFACES = {
    "platform/Backend.h": ["platform/qt/", "platform/win32/"],
    "time/HostZone.h": ["time/HostZonePosix.cpp", "time/HostZoneWin32.cpp"],
    "base/SystemMessage.h": ["base/SystemMessagePosix.cpp", "base/SystemMessageWin32.cpp"],
}
# The two backends are never linked together: each may name a class as the other does.
BACKENDS = ("platform/qt/", "platform/win32/")
# An interface header -> the folders whose definitions of it lie in files of the same name.
SAME_NAMED = {"platform/Backend.h": BACKENDS}
# Declarations that need no definition of ours.
NOT_DEFINED = re.compile(r"=\s*(0|delete|default)\s*;")


def tags(root, files):
    ctags = shutil.which("ctags")
    if ctags is None:
        sys.exit("definitions.py: universal-ctags is needed (Debian: universal-ctags; scripts/setup test)")
    result = subprocess.run(
        [ctags, "--output-format=json", "--language-force=C++", "--kinds-C++=+p", "--fields=+nKSZ",
         "--extras=-q", "-f", "-", *files],
        cwd=root, capture_output=True, text=True, check=True)
    for line in result.stdout.splitlines():
        tag = json.loads(line)
        if tag.get("_type") == "tag" and tag.get("kind") in ("prototype", "function"):
            yield tag


def lies_beside(header, where):
    """Whether a definition in `where` may belong to a declaration in `header`."""
    if any(header.startswith(a) and where.startswith(b) for a in BACKENDS for b in BACKENDS if a != b):
        return True  # the other backend's class of the same name
    return where in (header, header[:-2] + ".cpp") or any(
        where.startswith(place) for place in INTERFACES.get(header, []))


def differently_named(key, header, definitions):
    """A line when an interface's function is defined in files of other names in the folders."""
    folders = SAME_NAMED[header]
    names = [{tag["path"][len(folder):] for tag in definitions if tag["path"].startswith(folder)}
             for folder in folders]
    if not all(names) or all(n == names[0] for n in names):
        return []  # alike, or not defined in each folder: that is the linker's business
    places = ", ".join(f"{tag['path']}:{tag['line']}" for tag in sorted(definitions, key=lambda tag: tag["path"])
                       if tag["path"].startswith(folders))
    return [f"{places}: {'::'.join(filter(None, key))}, declared in {header}, lies in files of different "
            f"names; a backend's function goes in the same-named file in each backend"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    root = args.root.resolve()

    files = [str(path.relative_to(root)) for folder in LAYERS for path in sorted((root / folder).glob("*"))
             if path.suffix in (".h", ".cpp")]
    declared = {}  # (scope, name) -> [tag of a header's declaration]
    defined = {}  # (scope, name) -> [tag of a definition]
    for tag in tags(root, files):
        scope = tag.get("scope", "")
        if "__anon" in scope:
            continue  # a file's own helper
        key = (scope, tag["name"])
        if tag["kind"] == "prototype":
            if tag["path"].endswith(".h") and not NOT_DEFINED.search(tag.get("pattern", "")):
                declared.setdefault(key, []).append(tag)
        elif not tag["path"].endswith(".cpp") or not tag.get("pattern", "").lstrip("/^").startswith("static "):
            defined.setdefault(key, []).append(tag)

    problems = []
    for key, definitions in sorted(defined.items()):
        headers = sorted({tag["path"] for tag in declared.get(key, [])})
        for definition in definitions:
            # Declared in no header: a unit's own function. Overloads declared in several headers
            # may lie beside any of them.
            if not headers or any(lies_beside(header, definition["path"]) for header in headers):
                continue
            name = "::".join(filter(None, key))
            problems.append(f"{definition['path']}:{definition['line']}: {name}, declared in {headers[0]}, "
                            f"is defined here, not in {headers[0][:-2]}.cpp")
    for key, declarations in sorted(declared.items()):
        for header in sorted({tag["path"] for tag in declarations} & SAME_NAMED.keys()):
            problems += differently_named(key, header, defined.get(key, []))
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{sum(len(v) for v in declared.values())} declarations in headers, "
          f"{'each defined where it belongs' if not problems else f'{len(problems)} defined elsewhere'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
