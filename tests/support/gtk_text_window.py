"""A small GTK 3 text window that tests drive over stdin and stdout, with the same commands as
the Qt text window (select, text, clipboard, quit), and
  flicker                toggles the selection every few milliseconds from now on -> "ok"
  freeze <seconds>       stops answering anything, accessibility included, for that long -> "ok" first
  set <text>             replaces the whole text (the rest of the line) -> "ok"
  line <offset>          the line as laid out that holds the character at offset, its characters [start, end)
                         and the box from the left of its first to the right of its last character, in root
                         coordinates -> "line <start> <end> <x> <y> <width> <height>"
--multiline makes it a scrolled text view, in which a "\\n" in --text, "set" and the answer to "text" stands
for a line break; --wrap wraps its lines at the window's width, between words; --select-on-copy <start> <end>
selects that range when a copy finds nothing selected and copies it, as an application whose selection
shows through accessibility only once it has been copied; --no-pid takes away the window's _NET_WM_PID,
as Xt, Motif and remote clients have none;
--read-only lets the one-line field be selected but not changed; --password makes it a password entry, its
text shown masked; --hidden-as-text masks it too, its accessible role set to plain text as some applications do;
--large-list <rows> shows a list of that many rows below the one-line field, which says it manages its
descendants: its rows are made as they are asked for;
--move <x> <y> asks for the window there (in its own pixels); --scale <n> runs it at GTK's scale n, as GDK_SCALE does, so it reports every position divided by n.
Run with Debian's /usr/bin/python3."""
import os
import sys
import time

# GTK reads the scale when it opens the display, on import.
if "--scale" in sys.argv:
    os.environ["GDK_SCALE"] = sys.argv[sys.argv.index("--scale") + 1]

import gi

gi.require_version("Atk", "1.0")
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Atk, Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401


def reply(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class TextView:
    """The few calls of Gtk.Entry the commands use, on a multi-line text view."""

    def __init__(self, text):
        self.widget = Gtk.TextView()
        self.buffer = self.widget.get_buffer()
        self.set_text(text)

    def set_text(self, text):
        self.buffer.set_text(text)

    def get_text(self):
        return self.buffer.get_text(self.buffer.get_start_iter(), self.buffer.get_end_iter(), True)

    def select_region(self, start, end):
        self.buffer.select_range(self.buffer.get_iter_at_offset(start), self.buffer.get_iter_at_offset(end))

    def get_selection_bounds(self):
        return self.buffer.get_selection_bounds()

    def line_at(self, offset):
        start = self.buffer.get_iter_at_offset(offset)
        if not self.widget.starts_display_line(start):
            self.widget.backward_display_line_start(start)
        end = start.copy()
        self.widget.forward_display_line(end)
        first = self.widget.get_iter_location(start)
        last_iter = end.copy()
        last_iter.backward_char()
        last = self.widget.get_iter_location(last_iter)
        x, y = self.widget.buffer_to_window_coords(Gtk.TextWindowType.TEXT, first.x, first.y)
        _, origin_x, origin_y = self.widget.get_window(Gtk.TextWindowType.TEXT).get_origin()
        return (start.get_offset(), end.get_offset(), origin_x + x, origin_y + y,
                last.x + last.width - first.x, last.y + last.height - first.y)


def main():
    text = sys.argv[sys.argv.index("--text") + 1] if "--text" in sys.argv else ""
    multiline = "--multiline" in sys.argv
    window = Gtk.Window(title="Vontel GTK test window")
    window.set_default_size(480, 240 if multiline else 80)
    view = TextView(text.replace("\\n", "\n")) if multiline else None
    if view and "--wrap" in sys.argv:
        view.widget.set_wrap_mode(Gtk.WrapMode.WORD)
    entry = view if view else Gtk.Entry()
    if not view:
        entry.set_text(text)
        entry.set_editable("--read-only" not in sys.argv)
        if "--password" in sys.argv or "--hidden-as-text" in sys.argv:
            entry.set_visibility(False)
        if "--hidden-as-text" in sys.argv:
            entry.get_accessible().set_role(Atk.Role.TEXT)
    widget = view.widget if view else entry
    if view:
        # Scrolled, so that no text makes the window taller than X allows (32,767 pixels) or than a
        # loaded server can give shared memory for; as wide as its lines unless it wraps them.
        scrolled = Gtk.ScrolledWindow()
        scrolled.set_policy(Gtk.PolicyType.NEVER, Gtk.PolicyType.AUTOMATIC)
        scrolled.add(widget)
        window.add(scrolled)
    elif "--large-list" in sys.argv:
        rows = int(sys.argv[sys.argv.index("--large-list") + 1])
        store = Gtk.ListStore(str, str)
        for row in range(rows):
            store.append(("row %d" % row, "cell %d" % row))
        tree = Gtk.TreeView(model=store)
        for column, title in enumerate(("Name", "Value")):
            shown = Gtk.TreeViewColumn(title, Gtk.CellRendererText(), text=column)
            shown.set_sizing(Gtk.TreeViewColumnSizing.FIXED)
            shown.set_fixed_width(200)
            tree.append_column(shown)
        # Rows of one height: GTK measures none ahead, which would hold up its accessibility's idle work
        # (the focus it tells of) until every row is measured.
        tree.set_fixed_height_mode(True)
        scrolled = Gtk.ScrolledWindow()
        scrolled.set_size_request(-1, 160)
        scrolled.add(tree)
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        box.pack_start(widget, False, False, 0)
        box.pack_start(scrolled, True, True, 0)
        window.add(box)
    else:
        window.add(widget)
    if "--select-on-copy" in sys.argv:
        at = sys.argv.index("--select-on-copy")
        late = (int(sys.argv[at + 1]), int(sys.argv[at + 2]))

        # Runs before the widget's own copy, which then finds the selection.
        def select_on_copy(_widget):
            if not entry.get_selection_bounds():
                entry.select_region(*late)

        widget.connect("copy-clipboard", select_on_copy)
    if "--move" in sys.argv:
        at = sys.argv.index("--move")
        window.move(int(sys.argv[at + 1]), int(sys.argv[at + 2]))
    window.connect("destroy", Gtk.main_quit)
    if "--no-pid" in sys.argv:
        window.realize()
        Gdk.property_delete(window.get_window(), Gdk.Atom.intern("_NET_WM_PID", False))
    window.show_all()
    widget.grab_focus()
    entry.select_region(0, 0)

    def check_ready():
        if not window.is_active() or not widget.has_focus():
            return True
        allocation = widget.get_allocation()
        # The field's corner in the window, whatever holds it there.
        x, y = widget.translate_coordinates(window, 0, 0)
        _, origin_x, origin_y = window.get_window().get_origin()
        reply("ready %d %d %d %d %d" % (window.get_window().get_xid(), origin_x + x, origin_y + y,
                                        allocation.width, allocation.height))
        return False

    GLib.timeout_add(20, check_ready)

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line or line.strip() == "quit":
            Gtk.main_quit()
            return False
        words = line.rstrip("\n").split(" ")
        if words[0] == "select" and len(words) == 3:
            entry.select_region(int(words[1]), int(words[2]))
            reply("ok")
        elif words[0] == "flicker":
            wide = [False]

            def toggle():
                wide[0] = not wide[0]
                entry.select_region(6, 11 if wide[0] else 9)
                return True

            GLib.timeout_add(3, toggle)
            reply("ok")
        elif words[0] == "freeze" and len(words) == 2:
            seconds = float(words[1])

            # Answer from inside the freeze, so no request can slip in between the answer and the sleep.
            def freeze():
                reply("ok")
                time.sleep(seconds)
                return False

            GLib.idle_add(freeze, priority=GLib.PRIORITY_HIGH)
        elif words[0] == "set":
            text = line.rstrip("\n")[len("set "):]
            entry.set_text(text.replace("\\n", "\n") if view else text)
            reply("ok")
        elif words[0] == "line" and len(words) == 2 and view:
            reply("line %d %d %d %d %d %d" % view.line_at(int(words[1])))
        elif words[0] == "text":
            reply("text " + entry.get_text().replace("\n", "\\n"))
        elif words[0] == "clipboard":
            clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
            image = clipboard.wait_for_image()
            reply("clipboard %s|%dx%d" % (clipboard.wait_for_text() or "",
                                          image.get_width() if image else 0, image.get_height() if image else 0))
        else:
            reply("unknown")
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    Gtk.main()


if __name__ == "__main__":
    main()
