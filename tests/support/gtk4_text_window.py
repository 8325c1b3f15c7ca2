"""A small GTK 4 window that tests drive over stdin and stdout: a read-only text view, with --label a
selectable label, or with --hidden an entry that draws its text hidden (its visibility off), showing --text (in which "\\n" stands for a line break). GTK 4 knows nothing of where
its window is on the screen, so its ready line names the window only:
  ready <window id>      once the window is active and the text holds the focus
  select <start> <end>   selects characters [start, end) -> "ok"
  text                   -> "text <the text>"
  quit
The selection is painted pure magenta (#ff00ff) on black letters, so that a test finds where it shows on
the screen. --scale <n> runs it at GTK's scale n, as GDK_SCALE does, so it reports every position divided
by n. Run with Debian's /usr/bin/python3."""
import os
import sys

# GTK reads the scale when it opens the display.
if "--scale" in sys.argv:
    os.environ["GDK_SCALE"] = sys.argv[sys.argv.index("--scale") + 1]

import gi  # noqa: E402

gi.require_version("Gtk", "4.0")
gi.require_version("Gdk", "4.0")
gi.require_version("GdkX11", "4.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

SELECTION_STYLE = b"""
textview text selection, textview text selection:focus-within, label selection {
    background-color: #ff00ff;
    color: #000000;
}
"""


def reply(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    text = sys.argv[sys.argv.index("--text") + 1].replace("\\n", "\n") if "--text" in sys.argv else ""
    loop = GLib.MainLoop()
    window = Gtk.Window(title="Vontel GTK 4 test window")
    window.set_default_size(480, 160)
    window.connect("close-request", lambda _window: loop.quit() or False)

    style = Gtk.CssProvider()
    style.load_from_data(SELECTION_STYLE)
    Gtk.StyleContext.add_provider_for_display(Gdk.Display.get_default(), style,
                                              Gtk.STYLE_PROVIDER_PRIORITY_USER)

    if "--hidden" in sys.argv:
        widget = Gtk.Entry()
        widget.set_text(text)
        widget.set_visibility(False)

        def select(start, end):
            widget.select_region(start, end)

        def get_text():
            return widget.get_text()
    elif "--label" in sys.argv:
        widget = Gtk.Label(label=text)
        widget.set_selectable(True)
        widget.set_xalign(0)
        widget.set_valign(Gtk.Align.START)

        def select(start, end):
            widget.select_region(start, end)

        def get_text():
            return widget.get_text()
    else:
        widget = Gtk.TextView()
        widget.set_editable(False)
        buffer = widget.get_buffer()
        buffer.set_text(text)

        def select(start, end):
            buffer.select_range(buffer.get_iter_at_offset(start), buffer.get_iter_at_offset(end))

        def get_text():
            return buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)

    window.set_child(widget)
    window.present()
    widget.grab_focus()
    select(0, 0)

    def check_ready():
        # An entry's focus is in the text inside it.
        focused = window.get_focus()
        if not window.is_active() or focused is None or not (focused == widget or focused.is_ancestor(widget)):
            return True
        reply("ready %d" % window.get_surface().get_xid())
        return False

    GLib.timeout_add(20, check_ready)

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line or line.strip() == "quit":
            loop.quit()
            return False
        words = line.rstrip("\n").split(" ")
        if words[0] == "select" and len(words) == 3:
            select(int(words[1]), int(words[2]))
            reply("ok")
        elif words[0] == "text":
            reply("text " + get_text().replace("\n", "\\n"))
        else:
            reply("unknown")
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    loop.run()


if __name__ == "__main__":
    main()
