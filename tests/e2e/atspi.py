#!/usr/bin/python3
"""What a screen reader sees of zov-oziror over AT-SPI, for tests/e2e (Debian's python3-gi and
gir1.2-atspi-2.0; run with Debian's own python3, which has them).

  atspi.py menu PID ITEM COMMAND...  runs COMMAND, which opens a menu of PID; once that menu is
                                     shown on the X server, moves into it with Down, prints the
                                     menu's items, one a line, as AT-SPI names them, and chooses
                                     the first item whose name begins with ITEM (empty: none)
                                     with its Press action.
  atspi.py press PID NAME            chooses the first object of the program named NAME with its
                                     Press action, as a screen reader does.
  atspi.py extents PID PATH          prints "x y width height" on the screen of the object of the
                                     program that PATH names: names separated by "/", each looked
                                     for below the one before ("反向转换/对应时间"); "label NAME"
                                     names an object that is the label of another.
  atspi.py table PID [WINDOW]        prints what a screen reader reads of the program's windows
                                     (only those whose role and name are WINDOW, as in "dialog
                                     关于", if given): one object a line, indented under its
                                     parent, with its role, name, value (its text, "-" for none),
                                     description, whether it has the focus (the innermost object
                                     in the focused state: the one a screen reader presents; Qt 6.4
                                     also puts a message box's button panel in that state, Qt 6.8
                                     only its button), and its relations to
                                     objects other than its ancestors and descendants (the tree
                                     shows those; with where the target lies when it is no
                                     sibling), separated by " | ".
  atspi.py described PID COMMAND...  runs COMMAND and prints the first description change of an
                                     object of PID that a screen reader is told of (the object's
                                     role and name, and its description as read then).

Pop-up menus are not children of the application in Qt's tree: like a screen reader, this finds
a menu through the focus event of its first item. Exit status 0 when done, 1 when ITEM, NAME or WINDOW
is not there (or NAME has no Press action), 2 when no menu of PID was shown or took the focus, or no
description changed, within 30 seconds of COMMAND.
"""

import subprocess
import sys
import warnings

import gi

# libatspi marks its older names deprecated on every call; their output would hide the test's.
warnings.simplefilter("ignore", DeprecationWarning)

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


# Generous: the first conversion of a sanitizer build on a loaded machine may take its time.
CAP_SECONDS = 30


def listen_while(command, event, handler):
    """Runs `command` (a function) with `handler` listening for `event`, until the handler quits the
    loop or the cap passes after the command has done its part."""
    listener = Atspi.EventListener.new(handler)
    listener.register(event)

    def run_command():
        command()
        GLib.timeout_add(CAP_SECONDS * 1000, lambda: Atspi.event_quit() or False)
        return False

    GLib.timeout_add(200, run_command)
    Atspi.event_main()
    listener.deregister(event)


def shown_windows(pid):
    """The windows of process `pid` shown on the X server."""
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", ".*"],
                           capture_output=True, text=True)
    return set(found.stdout.split())


def menu(pid, item, command):
    outcome = {"status": 2}

    # The menu is the window the command shows. Qt sends it the program's keys from before it maps
    # it: a key sent once it is shown reaches the menu. Looked for every tenth of a second, until
    # the cap.
    def open_and_enter():
        before = shown_windows(pid)
        subprocess.run(command, check=True)

        def enter_once_shown():
            if not shown_windows(pid) - before:
                return True
            subprocess.run(["xdotool", "key", "Down"], check=True)
            return False

        GLib.timeout_add(100, enter_once_shown)

    def on_focus(event):
        source = event.source
        try:
            if source.get_process_id() != pid or source.get_role() != Atspi.Role.MENU_ITEM:
                return
            parent = source.get_parent()
            entries = [parent.get_child_at_index(i) for i in range(parent.get_child_count())]
            for entry in entries:
                print(entry.get_name(), flush=True)
            outcome["status"] = 0 if not item else 1
            for entry in entries:
                if item and entry.get_name().startswith(item):
                    actions = [entry.get_action_name(i) for i in range(entry.get_n_actions())]
                    entry.do_action(actions.index("Press"))
                    outcome["status"] = 0
                    break
        finally:
            if outcome["status"] != 2:
                Atspi.event_quit()

    listen_while(open_and_enter, "object:state-changed:focused", on_focus)
    return outcome["status"]


def labels_another(node):
    return any(relation.get_relation_type() == Atspi.RelationType.LABEL_FOR for relation in node.get_relation_set())


def find_one(node, step):
    """The first object at or below NODE, depth first, that STEP names: "NAME", or "label NAME" for
    one that is the label of another object."""
    label = step.startswith("label ")
    name = step[len("label "):] if label else step
    if node is None:
        return None
    if node.get_name() == name and (not label or labels_another(node)):
        return node
    for i in range(node.get_child_count()):
        found = find_one(node.get_child_at_index(i), step)
        if found is not None:
            return found
    return None


def find(node, path):
    """The object that PATH names below NODE: steps (see find_one) separated by "/", each looked for
    below the one before, as "反向转换/对应时间" is the result text in that group."""
    for step in path.split("/"):
        node = find_one(node, step)
    return node


def press(pid, name):
    app = application(pid)
    found = find(app, name) if app is not None else None
    if found is None:
        return 1
    actions = [found.get_action_name(i) for i in range(found.get_n_actions())]
    if "Press" not in actions:
        return 1
    found.do_action(actions.index("Press"))
    return 0


def extents(pid, path):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_process_id() != pid:
            continue
        found = find(app, path)
        if found is not None:
            box = found.get_extents(Atspi.CoordType.SCREEN)
            print(box.x, box.y, box.width, box.height)
            return 0
    return 1


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def role(node):
    """The object's role in the same words on AT-SPI 2.46 and 2.56: the push button is "button",
    the word 2.56 gave it."""
    if node.get_role() == Atspi.Role.PUSH_BUTTON:
        return "button"
    return node.get_role().value_nick.replace("-", " ")


def text_of(node):
    """The object's text, or None when it has no text interface."""
    text = node.get_text_iface()
    # Through the interface's own function: AT-SPI 2.56's Accessible has a get_text of its own
    # (without arguments), which hides the interface's on the object.
    return Atspi.Text.get_text(text, 0, -1) if text is not None else None


def describe(node):
    return "%s %s" % (role(node), node.get_name())


def lineage(node):
    ancestors = set()
    parent = node.get_parent()
    while parent is not None:
        ancestors.add(parent)
        parent = parent.get_parent()
    return ancestors


def relations(node):
    family = lineage(node)
    shown = []
    for relation in node.get_relation_set():
        kind = relation.get_relation_type().value_nick
        for i in range(relation.get_n_targets()):
            target = relation.get_target(i)
            if target in family or node in lineage(target):
                continue
            where = ""
            if target.get_parent() != node.get_parent():
                # Two objects may have the same name: one from elsewhere says where it lies.
                where = " in " + describe(target.get_parent())
            shown.append("%s %s%s" % (kind, describe(target), where))
    return "; ".join(sorted(shown))


def rows(node, depth):
    """The rows of NODE and its descendants, and whether any of them is in the focused state."""
    value = text_of(node)
    below, focus_below = [], False
    for i in range(node.get_child_count()):
        child_rows, child_focus = rows(node.get_child_at_index(i), depth + 1)
        below += child_rows
        focus_below = focus_below or child_focus
    focused = node.get_state_set().contains(Atspi.StateType.FOCUSED)
    row = " | ".join(["  " * depth + role(node), node.get_name(), "-" if value is None else value,
                      node.get_description(), "focused" if focused and not focus_below else "",
                      relations(node)]).rstrip()
    return [row] + below, focused or focus_below


def table(pid, window):
    app = application(pid)
    if app is None:
        return 1
    found = False
    for i in range(app.get_child_count()):
        top = app.get_child_at_index(i)
        if window and describe(top) != window:
            continue
        found = True
        for row in rows(top, 0)[0]:
            print(row)
    return 0 if found else 1


def described(pid, command):
    outcome = {"status": 2}

    def on_description(event):
        source = event.source
        if source.get_process_id() != pid or not source.get_description():
            return
        print("%s: %s" % (describe(source), source.get_description()), flush=True)
        outcome["status"] = 0
        Atspi.event_quit()

    listen_while(lambda: subprocess.run(command, check=True), "object:property-change:accessible-description",
                 on_description)
    return outcome["status"]


def main(argv):
    if len(argv) >= 4 and argv[1] == "menu":
        return menu(int(argv[2]), argv[3], argv[4:])
    if len(argv) == 4 and argv[1] == "press":
        return press(int(argv[2]), argv[3])
    if len(argv) == 4 and argv[1] == "extents":
        return extents(int(argv[2]), argv[3])
    if len(argv) in (3, 4) and argv[1] == "table":
        return table(int(argv[2]), argv[3] if len(argv) == 4 else "")
    if len(argv) >= 4 and argv[1] == "described":
        return described(int(argv[2]), argv[3:])
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
