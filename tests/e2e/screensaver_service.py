"""A stand-in for the desktop's screensaver on a session bus: it owns
org.freedesktop.ScreenSaver and answers Inhibit and UnInhibit as a desktop
does, and writes one line for each on standard output, and one for each
caller that leaves the bus (which takes its inhibitions with it):

    inhibit COOKIE SENDER
    uninhibit COOKIE SENDER
    gone SENDER

Run with DBUS_SESSION_BUS_ADDRESS naming the bus; "ready" once it has the
name."""

import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg type="s" name="application" direction="in"/>
      <arg type="s" name="reason" direction="in"/>
      <arg type="u" name="cookie" direction="out"/>
    </method>
    <method name="UnInhibit">
      <arg type="u" name="cookie" direction="in"/>
    </method>
  </interface>
</node>
"""

cookies = iter(range(1, 1 << 31))
watched = set()


def say(*words):
    print(*words, flush=True)


def caller_gone(connection, sender, path, interface, signal, parameters):
    name, _old, new = parameters.unpack()
    if name in watched and not new:
        watched.discard(name)
        say("gone", name)


def call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Inhibit":
        cookie = next(cookies)
        watched.add(sender)
        say("inhibit", cookie, sender)
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
    else:
        say("uninhibit", parameters.unpack()[0], sender)
        invocation.return_value(None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    for path in ("/org/freedesktop/ScreenSaver", "/ScreenSaver"):
        bus.register_object(path, info, call, None, None)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, caller_gone)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.ScreenSaver",
                                   Gio.BusNameOwnerFlags.NONE, lambda *_: say("ready"),
                                   lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    sys.exit(main())
