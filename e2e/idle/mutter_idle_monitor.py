#!/usr/bin/python3
"""A stand-in for GNOME's idle monitor and session manager on a private session bus, for
the end-to-end run of imagesaver-idle's GNOME source.

It owns org.gnome.Mutter.IdleMonitor (the object /org/gnome/Mutter/IdleMonitor/Core with
AddIdleWatch, AddUserActiveWatch, RemoveWatch, GetIdletime and the signal WatchFired) and
org.gnome.SessionManager (IsInhibited). Its user gives input only when told: the run calls
org.imagesaver.Test.Input on /org/imagesaver/Test when it presses a key, SetInhibited to
hold or release an idle inhibitor, and Quit to leave the bus as a crashing shell would.
An idle watch fires when the time since the last input reaches its interval, as the real
monitor's do; a user-active watch fires at the next input and is gone. Every call is
written to standard output, one line each.
"""
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

MONITOR = "org.gnome.Mutter.IdleMonitor"
INHIBIT_IDLE = 8


def say(*words):
    print(*words, flush=True)


class IdleMonitor(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/gnome/Mutter/IdleMonitor/Core")
        self.last_input = time.monotonic()
        self.next_id = 1
        self.idle_watches = {}  # id -> [interval ms, GLib source or None]
        self.active_watches = set()

    def idle_ms(self):
        return int((time.monotonic() - self.last_input) * 1000)

    def arm(self, watch):
        interval, source = self.idle_watches[watch]
        if source:
            GLib.source_remove(source)
        delay = max(interval - self.idle_ms(), 0)
        self.idle_watches[watch][1] = GLib.timeout_add(delay, self.fire_idle, watch)

    def fire_idle(self, watch):
        if watch in self.idle_watches:
            self.idle_watches[watch][1] = None
            say("fire idle", watch)
            self.WatchFired(dbus.UInt32(watch))
        return False

    @dbus.service.method(MONITOR, in_signature="t", out_signature="u")
    def AddIdleWatch(self, interval):
        watch = self.next_id
        self.next_id += 1
        self.idle_watches[watch] = [int(interval), None]
        self.arm(watch)
        say("AddIdleWatch", int(interval), "->", watch)
        return watch

    @dbus.service.method(MONITOR, in_signature="", out_signature="u")
    def AddUserActiveWatch(self):
        watch = self.next_id
        self.next_id += 1
        self.active_watches.add(watch)
        say("AddUserActiveWatch ->", watch)
        return watch

    @dbus.service.method(MONITOR, in_signature="u", out_signature="")
    def RemoveWatch(self, watch):
        say("RemoveWatch", int(watch))
        entry = self.idle_watches.pop(int(watch), None)
        if entry and entry[1]:
            GLib.source_remove(entry[1])
        self.active_watches.discard(int(watch))

    @dbus.service.method(MONITOR, in_signature="", out_signature="t")
    def GetIdletime(self):
        return self.idle_ms()

    @dbus.service.signal(MONITOR, signature="u")
    def WatchFired(self, watch):
        pass

    def input(self):
        self.last_input = time.monotonic()
        fired, self.active_watches = self.active_watches, set()
        for watch in sorted(fired):
            say("fire active", watch)
            self.WatchFired(dbus.UInt32(watch))
        for watch in self.idle_watches:
            self.arm(watch)


class SessionManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/gnome/SessionManager")
        self.inhibited = False

    @dbus.service.method("org.gnome.SessionManager", in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        answer = self.inhibited and bool(flags & INHIBIT_IDLE)
        say("IsInhibited", int(flags), "->", answer)
        return answer


class Control(dbus.service.Object):
    def __init__(self, bus, monitor, session, loop):
        super().__init__(bus, "/org/imagesaver/Test")
        self.monitor, self.session, self.loop = monitor, session, loop

    @dbus.service.method("org.imagesaver.Test", in_signature="", out_signature="")
    def Input(self):
        say("input")
        self.monitor.input()

    @dbus.service.method("org.imagesaver.Test", in_signature="b", out_signature="")
    def SetInhibited(self, inhibited):
        say("inhibited", bool(inhibited))
        self.session.inhibited = bool(inhibited)

    @dbus.service.method("org.imagesaver.Test", in_signature="", out_signature="")
    def Quit(self):
        say("quit")
        GLib.idle_add(self.loop.quit)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    monitor = IdleMonitor(bus)
    session = SessionManager(bus)
    control = Control(bus, monitor, session, loop)
    names = [dbus.service.BusName(n, bus) for n in (MONITOR, "org.gnome.SessionManager")]
    say("ready")
    loop.run()
    del names, control


if __name__ == "__main__":
    sys.exit(main())
