"""Reads the accessibility tree of one process for the end-to-end tests.
  accessible_tree.py dump PID            one JSON object a line per element: role, name, text, extents, showing
  accessible_tree.py press PID NAME      runs the first action of the first showing element named NAME -> "ok"/"missing"
Run with Debian's /usr/bin/python3."""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_DEPTH = 40
MAX_NODES = 4000


def applications(pid):
    """Every registration of the process: under the desktop's GTK theme its GTK part registers too,
    an application without windows beside the one that has them."""
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                found.append(app)
        except Exception:  # an application that went away while we asked
            continue
    return found


def walk(node, depth, visit, count):
    if node is None or depth > MAX_DEPTH or count[0] >= MAX_NODES:
        return
    count[0] += 1
    if visit(node, depth):
        return True
    try:
        children = node.get_child_count()
    except Exception:
        return
    for i in range(children):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        if walk(child, depth + 1, visit, count):
            return True


def describe(node, depth):
    entry = {"depth": depth}
    try:
        entry["role"] = node.get_role_name()
        entry["name"] = node.get_name() or ""
        entry["description"] = node.get_description() or ""
        states = node.get_state_set()
        entry["showing"] = states.contains(Atspi.StateType.SHOWING)
        entry["focused"] = states.contains(Atspi.StateType.FOCUSED)
    except Exception:
        return None
    text = node.get_text_iface()
    if text is not None:
        try:
            entry["text"] = text.get_text(0, text.get_character_count())
        except Exception:
            pass
    component = node.get_component_iface()
    if component is not None:
        try:
            box = component.get_extents(Atspi.CoordType.SCREEN)
            entry["extents"] = [box.x, box.y, box.width, box.height]
        except Exception:
            pass
    return entry


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    apps = applications(pid)
    if command == "dump":
        def visit(node, depth):
            entry = describe(node, depth)
            if entry is not None:
                sys.stdout.write(json.dumps(entry) + "\n")
        count = [0]
        for app in apps:
            walk(app, 0, visit, count)
    elif command == "press":
        name = sys.argv[3]
        done = [False]

        def visit(node, depth):
            try:
                if node.get_name() != name or not node.get_state_set().contains(Atspi.StateType.SHOWING):
                    return False
                action = node.get_action_iface()
                if action is None or action.get_n_actions() == 0:
                    return False
                action.do_action(0)
                done[0] = True
                return True
            except Exception:
                return False
        count = [0]
        for app in apps:
            if walk(app, 0, visit, count):
                break
        sys.stdout.write("ok\n" if done[0] else "missing\n")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
