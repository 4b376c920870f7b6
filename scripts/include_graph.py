#!/usr/bin/env python3
"""The include graph of the program's own code, and the rules of its layers.

A unit is a file pair (X.h and X.cpp, or either alone); unit A uses unit B when a file of A
includes B's header. The check fails when units use each other in a loop, when a folder includes a
folder it may not, or when a toolkit header appears outside the folders that may have one.

  scripts/include_graph.py            the folders with their line counts and what each includes
  scripts/include_graph.py --check    the same, exit status 1 on any violation (a CTest test)
  scripts/include_graph.py --dot platform platform/qt   the units of those folders as Graphviz
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Folder -> the folders of ours its files may include (itself always). Lower layers first.
LAYERS = {
    "base": [],
    "time": ["base"],
    "platform": ["base"],
    "platform/qt": ["platform", "base"],
    "platform/win32": ["platform", "base"],
    "res": ["platform"],
    "about": ["platform", "res"],
    "dialog": ["platform", "res", "time", "about", "base"],
    "app": ["platform", "dialog"],
    "search": ["time", "base"],
}
# Folders whose files may include a toolkit (Qt, Qt's private headers, Wayland's client library).
TOOLKIT_ALLOWED = {"platform/qt", "search"}
TOOLKIT = re.compile(r"<(Q[A-Za-z]*|qpa/|wayland-|xdg-)")
# The system's headers of Windows: only where a file does Win32 work, and never in a file that also
# includes a framework header (they define the same names; platform/win32/Win32.h has the rule).
WINDOWS_ALLOWED = {"platform/win32", "time", "base"}
WINDOWS = re.compile(r"<(windows|commctrl|shellapi)\.h>")
WINDOWS_SEAM = {f"platform/win32/{name}.h" for name in (
    "Win32", "Handles", "DialogKeys", "DialogLooks", "DialogPaint", "DialogRecord")}
# The headers between the two halves: plain C++, which include neither side's headers.
NEITHER_SIDE = {f"platform/win32/{name}.h" for name in (
    "WindowSink", "NativeDialog", "NativeFiles", "NativeLink", "NativeLooks", "NativeMessageBox", "NativePainter",
    "NativeShell", "StyleSheet")}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def folder_of(path):
    return str(path.parent.relative_to(ROOT))


def sources():
    for folder in LAYERS:
        for path in sorted((ROOT / folder).glob("*")):
            if path.suffix in (".h", ".cpp"):
                yield path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--dot", nargs="*", metavar="FOLDER")
    args = parser.parse_args()

    problems = []
    lines = {}
    folder_uses = {folder: set() for folder in LAYERS}
    unit_uses = {}  # "platform/Dialog" -> {"platform/WinApp", ...}
    for path in sources():
        folder = folder_of(path)
        text = path.read_text(encoding="utf-8")
        lines[folder] = lines.get(folder, 0) + text.count("\n")
        unit = str(path.relative_to(ROOT).with_suffix(""))
        unit_uses.setdefault(unit, set())
        includes = INCLUDE.findall(text)
        system = [name for kind, name in includes
                  if (kind == "<" and WINDOWS.match("<" + name + ">")) or name in WINDOWS_SEAM]
        framework = [name for kind, name in includes
                     if kind == '"' and name.split("/")[0] in ("platform", "base")
                     and name not in WINDOWS_SEAM | NEITHER_SIDE]
        here = str(path.relative_to(ROOT))
        if here in NEITHER_SIDE and (system or framework):
            problems.append(f"{here}: between the halves, yet includes {(system or framework)[0]}")
        if system and folder not in WINDOWS_ALLOWED:
            problems.append(f"{path.relative_to(ROOT)}: a Windows header outside {sorted(WINDOWS_ALLOWED)}")
        if system and framework and folder == "platform/win32":
            problems.append(f"{path.relative_to(ROOT)}: both {system[0]} and {framework[0]}")
        for kind, name in includes:
            where = f"{path.relative_to(ROOT)}: #include {kind}{name}{'>' if kind == '<' else kind}"
            if kind == "<":
                if TOOLKIT.match("<" + name) and folder not in TOOLKIT_ALLOWED:
                    problems.append(f"{where}: a toolkit header outside {sorted(TOOLKIT_ALLOWED)}")
                continue
            target = pathlib.Path(name)
            target_folder = str(target.parent)
            if target_folder not in LAYERS:
                continue  # generated protocol headers and the like
            if target_folder != folder:
                folder_uses[folder].add(target_folder)
                if target_folder not in LAYERS[folder]:
                    problems.append(f"{where}: {folder}/ may not include {target_folder}/")
            used = str(target.with_suffix(""))
            if used != unit:
                unit_uses[unit].add(used)

    # Loops among units: a depth-first search that reports each cycle it closes.
    state = {}
    stack = []

    def visit(unit):
        state[unit] = "open"
        stack.append(unit)
        for used in sorted(unit_uses.get(unit, ())):
            if state.get(used) == "open":
                loop = stack[stack.index(used):] + [used]
                problems.append("include loop: " + " -> ".join(loop))
            elif used not in state:
                visit(used)
        stack.pop()
        state[unit] = "done"

    for unit in sorted(unit_uses):
        if unit not in state:
            visit(unit)

    if args.dot is not None:
        shown = set(args.dot or LAYERS)
        print("digraph includes {\n  rankdir=BT;\n  node [shape=box, fontsize=10];")
        for unit in sorted(unit_uses):
            if str(pathlib.Path(unit).parent) in shown:
                for used in sorted(unit_uses[unit]):
                    if str(pathlib.Path(used).parent) in shown:
                        print(f'  "{unit}" -> "{used}";')
        print("}")
        return 1 if args.check and problems else 0

    print(f"{'folder':<15} {'lines':>6}  includes")
    for folder in LAYERS:
        print(f"{folder + '/':<15} {lines.get(folder, 0):>6}  {', '.join(sorted(u + '/' for u in folder_uses[folder])) or '-'}")
    for problem in problems:
        print(problem, file=sys.stderr)
    if args.check:
        print(f"{len(unit_uses)} units, {'no loop and no upward include' if not problems else f'{len(problems)} problems'}")
        return 1 if problems else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
