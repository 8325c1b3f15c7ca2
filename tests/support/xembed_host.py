"""A GTK 3 window holding another client's window through XEmbed (Gtk.Socket), as an application holds a
terminal inside its own window: runs st -w <the socket> -e <the command given>, and ends with it.
Run with Debian's /usr/bin/python3."""
import subprocess
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title="xembed host")
socket = Gtk.Socket()
window.add(socket)
window.set_default_size(640, 160)
window.move(40, 40)
window.connect("destroy", Gtk.main_quit)
window.show_all()
child = subprocess.Popen(["st", "-w", str(socket.get_id()), "-e"] + sys.argv[1:])
socket.connect("plug-removed", lambda _socket: Gtk.main_quit())
try:
    Gtk.main()
finally:
    child.kill()
