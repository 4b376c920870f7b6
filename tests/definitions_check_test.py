#!/usr/bin/env python3
"""scripts/definitions.py on small trees: a function defined away from its header is caught, and
what the rule allows passes."""

import pathlib
import subprocess
import sys
import tempfile

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "definitions.py"

HEADER = """#pragma once
namespace box {
int Planted(int a);
inline int Inline() { return 1; }
}
class Panel {
public:
    void Show();
    virtual void Hide() = 0;
    Panel() = default;
};
"""
OWN = "#include \"platform/Box.h\"\nvoid Panel::Show() {}\n"
ZONE = "#pragma once\nint HostOffset();\n"
BACKEND = "#pragma once\nnamespace backend {\nint RunModal(int window);\n}\n"
RUN_MODAL = "int backend::RunModal(int window) { return window; }\n"
# Each backend's window class, named alike: Qt's declares a member that Win32's defines inline.
QT_WINDOW = "#pragma once\nclass DialogWindow {\npublic:\n    void Place();\n};\n"
WIN32_WINDOW = "#pragma once\nclass DialogWindow {\npublic:\n    void Place() {}\n};\n"

# (name, files of the tree, the problem expected in the output or None)
CASES = [
    ("defined beside its header",
     {"platform/Box.h": HEADER, "platform/Box.cpp": OWN + "int box::Planted(int a) { return a; }\n"},
     None),
    ("a free function defined in another unit",
     {"platform/Box.h": HEADER, "platform/Box.cpp": OWN,
      "platform/Other.cpp": "#include \"platform/Box.h\"\nint box::Planted(int a) { return a; }\n"},
     "platform/Other.cpp:2: box::Planted, declared in platform/Box.h"),
    ("a member defined in another unit",
     {"platform/Box.h": HEADER, "platform/Box.cpp": "int box::Planted(int a) { return a; }\n",
      "platform/Other.cpp": OWN},
     "platform/Other.cpp:2: Panel::Show, declared in platform/Box.h"),
    ("a file's own helper of the same name",
     {"platform/Box.h": HEADER, "platform/Box.cpp": OWN + "int box::Planted(int a) { return a; }\n",
      "platform/Other.cpp": "namespace { int Planted(int a) { return a; } }\n"},
     None),
    ("an interface defined by each system",
     {"time/HostZone.h": ZONE, "time/HostZonePosix.cpp": "int HostOffset() { return 0; }\n",
      "time/HostZoneWin32.cpp": "int HostOffset() { return 0; }\n"},
     None),
    ("an interface defined outside the systems' files",
     {"time/HostZone.h": ZONE, "time/ZoneCache.cpp": "int HostOffset() { return 0; }\n"},
     "time/ZoneCache.cpp:1: HostOffset, declared in time/HostZone.h"),
    ("a backend function in the same-named file of each backend",
     {"platform/Backend.h": BACKEND, "platform/qt/ModalRun.cpp": RUN_MODAL, "platform/win32/ModalRun.cpp": RUN_MODAL},
     None),
    ("a backend function in files of different names",
     {"platform/Backend.h": BACKEND, "platform/qt/ModalRun.cpp": RUN_MODAL,
      "platform/win32/DialogWindow.cpp": "\n" + RUN_MODAL},
     "platform/qt/ModalRun.cpp:1, platform/win32/DialogWindow.cpp:2: backend::RunModal, declared in "
     "platform/Backend.h, lies in files of different names"),
    ("a backend function outside the backends' folders",
     {"platform/Backend.h": BACKEND, "platform/qt/ModalRun.cpp": RUN_MODAL, "platform/Dialog.cpp": RUN_MODAL},
     "platform/Dialog.cpp:1: backend::RunModal, declared in platform/Backend.h"),
    ("a backend's class named as the other backend's",
     {"platform/qt/DialogWindow.h": QT_WINDOW,
      "platform/qt/DialogWindow.cpp": "#include \"platform/qt/DialogWindow.h\"\nvoid DialogWindow::Place() {}\n",
      "platform/win32/DialogWindow.h": WIN32_WINDOW},
     None),
]

failures = 0
for name, files, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            (pathlib.Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
            (pathlib.Path(root) / path).write_text(text)
        run = subprocess.run([sys.executable, str(SCRIPT), "--root", root], capture_output=True, text=True)
        output = run.stdout + run.stderr
        ok = (run.returncode == 0) if expected is None else (run.returncode == 1 and expected in output)
        print(f"{'ok  ' if ok else 'FAIL'} {name}")
        if not ok:
            failures += 1
            print(f"     expected {'a pass' if expected is None else repr(expected)}, got status "
                  f"{run.returncode}:\n{output}")
sys.exit(1 if failures else 0)
