"""Owns the accessibility bus's name on the session bus and tells its address late, as a busy or hung
at-spi-bus-launcher does. Prints "ready" once the name is held.
  slow_accessibility_bus.py <delay in milliseconds>
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib

INTERFACES = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
</node>
"""

delay = int(sys.argv[1])
loop = GLib.MainLoop()


def answer_late(invocation, value):
    def reply():
        invocation.return_value(value)
        return GLib.SOURCE_REMOVE
    GLib.timeout_add(delay, reply)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "GetAddress":
        answer_late(invocation, GLib.Variant("(s)", ("unix:path=/nonexistent",)))
    else:
        answer_late(invocation, None)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)
    for interface in node.interfaces:
        connection.register_object("/org/a11y/bus", interface, on_call, None, None)


def on_name(connection, name):
    print("ready", flush=True)


def on_lost(connection, name):
    loop.quit()


Gio.bus_own_name(Gio.BusType.SESSION, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
loop.run()
