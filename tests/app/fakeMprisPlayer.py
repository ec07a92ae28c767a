#!/usr/bin/python3
"""A tiny MPRIS media player for the window's end-to-end tests.

Owns org.mpris.MediaPlayer2.NAME on the session bus and serves PlaybackStatus and Metadata of
org.mpris.MediaPlayer2.Player. A test changes the track with
  gdbus call --session --dest org.mpris.MediaPlayer2.NAME --object-path /org/mpris/MediaPlayer2 \
      --method org.tunewell.TestPlayer.SetTrack URL
which also emits PropertiesChanged, as most real players do. Real players' habits on request:
--hang owns the name but never answers a property question; --no-signals never emits
PropertiesChanged; --trackid constant keeps one mpris:trackid for every track (as Audacious does),
--trackid none sends none; --identity sets what the player calls itself; --delay SECONDS answers
every question that late; --no-active-player answers every question with an error, as playerctld
does while it forwards no player; --names N also owns NAME.n00000 … for N names, as one client
owning thousands of player names. SetStatus changes PlaybackStatus. --position-ms MS serves
Position (moving on while Playing, as a real player's clock) and Rate; JumpTo MS moves it there
and emits Seeked, as a player does when the user seeks.
"""
import argparse
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PLAYER = "org.mpris.MediaPlayer2.Player"
ROOT = "org.mpris.MediaPlayer2"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Player(dbus.service.Object):
    def __init__(self, bus, options):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.url = options.url
        self.status = options.status
        self.hang = options.hang
        self.signals = not options.no_signals
        self.trackid = options.trackid
        self.identity = options.identity
        self.delay = options.delay
        self.no_active_player = options.no_active_player
        self.track = 1
        self.position_us = None if options.position_ms is None else options.position_ms * 1000
        self.position_set_at = time.monotonic()

    def position_now(self):
        moved = (time.monotonic() - self.position_set_at) * 1e6 if self.status == "Playing" else 0
        return int(self.position_us + moved)

    def set_position(self, position_us):
        self.position_us = position_us
        self.position_set_at = time.monotonic()

    def answer(self, reply, error, value):
        if self.no_active_player:
            error(dbus.exceptions.DBusException(
                "No player is being controlled", name="com.github.altdesktop.playerctld.NoActivePlayer"))
        elif self.delay > 0:
            GLib.timeout_add(int(self.delay * 1000), lambda: reply(value) and False)
        else:
            reply(value)

    def player_properties(self):
        metadata = dbus.Dictionary({}, signature="sv")
        if self.trackid == "constant":
            metadata["mpris:trackid"] = dbus.ObjectPath("/org/tunewell/track/0")
        elif self.trackid != "none":
            metadata["mpris:trackid"] = dbus.ObjectPath("/org/tunewell/track/%d" % self.track)
        if self.url:
            metadata["xesam:url"] = dbus.String(self.url)
        properties = {"PlaybackStatus": dbus.String(self.status), "Metadata": metadata}
        if self.position_us is not None:
            properties["Position"] = dbus.Int64(self.position_now())
            properties["Rate"] = dbus.Double(1.0)
        return dbus.Dictionary(properties, signature="sv")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}", async_callbacks=("reply", "error"))
    def GetAll(self, interface, reply, error):
        if self.hang:
            return  # never answers
        if interface == PLAYER:
            self.answer(reply, error, self.player_properties())
        elif interface == ROOT:
            self.answer(reply, error, dbus.Dictionary({"Identity": dbus.String(self.identity)}, signature="sv"))
        else:
            self.answer(reply, error, dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v", async_callbacks=("reply", "error"))
    def Get(self, interface, name, reply, error):
        if self.hang:
            return
        if interface == ROOT and name == "Identity":
            self.answer(reply, error, dbus.String(self.identity))
        else:
            self.answer(reply, error, self.player_properties().get(name, dbus.String("")))

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.method("org.tunewell.TestPlayer", in_signature="s", out_signature="")
    def SetTrack(self, url):
        self.url = str(url)
        self.track += 1
        if self.signals:
            self.PropertiesChanged(PLAYER, self.player_properties(), dbus.Array([], signature="s"))

    @dbus.service.signal(PLAYER, signature="x")
    def Seeked(self, position):
        pass

    @dbus.service.method("org.tunewell.TestPlayer", in_signature="x", out_signature="")
    def JumpTo(self, position_ms):
        self.set_position(int(position_ms) * 1000)
        self.Seeked(dbus.Int64(self.position_us))

    @dbus.service.method("org.tunewell.TestPlayer", in_signature="s", out_signature="")
    def SetStatus(self, status):
        if self.position_us is not None:
            self.set_position(self.position_now())
        self.status = str(status)
        if self.signals:
            self.PropertiesChanged(PLAYER, self.player_properties(), dbus.Array([], signature="s"))

    @dbus.service.method("org.tunewell.TestPlayer", in_signature="", out_signature="")
    def Quit(self):
        GLib.idle_add(loop.quit)


parser = argparse.ArgumentParser()
parser.add_argument("name")
parser.add_argument("--url", default="")
parser.add_argument("--status", default="Playing")
parser.add_argument("--hang", action="store_true")
parser.add_argument("--no-signals", action="store_true")
parser.add_argument("--trackid", choices=["changing", "constant", "none"], default="changing")
parser.add_argument("--identity", default="Fake Player")
parser.add_argument("--delay", type=float, default=0)
parser.add_argument("--no-active-player", action="store_true")
parser.add_argument("--names", type=int, default=0)
parser.add_argument("--position-ms", type=int, default=None)
arguments = parser.parse_args()

DBusGMainLoop(set_as_default=True)
session = dbus.SessionBus()
player = Player(session, arguments)
name = dbus.service.BusName("org.mpris.MediaPlayer2." + arguments.name, session)
others = [dbus.service.BusName("org.mpris.MediaPlayer2.%s.n%05d" % (arguments.name, i), session)
          for i in range(arguments.names)]
print("ready", flush=True)
loop = GLib.MainLoop()
loop.run()
