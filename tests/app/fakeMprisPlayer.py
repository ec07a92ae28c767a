#!/usr/bin/python3
"""A tiny MPRIS media player for the window's end-to-end tests.

Owns org.mpris.MediaPlayer2.NAME on the session bus and serves PlaybackStatus and Metadata of
org.mpris.MediaPlayer2.Player. A test changes the track with
  gdbus call --session --dest org.mpris.MediaPlayer2.NAME --object-path /org/mpris/MediaPlayer2 \
      --method org.tunewell.TestPlayer.SetTrack URL
which also emits PropertiesChanged, as real players do. With --hang it owns the name but never
answers a property question.
"""
import argparse
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PLAYER = "org.mpris.MediaPlayer2.Player"
ROOT = "org.mpris.MediaPlayer2"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Player(dbus.service.Object):
    def __init__(self, bus, url, status, hang):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.url = url
        self.status = status
        self.hang = hang

    def player_properties(self):
        metadata = dbus.Dictionary({"mpris:trackid": dbus.ObjectPath("/org/tunewell/track/1")}, signature="sv")
        if self.url:
            metadata["xesam:url"] = dbus.String(self.url)
        return dbus.Dictionary({"PlaybackStatus": dbus.String(self.status), "Metadata": metadata}, signature="sv")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}", async_callbacks=("reply", "error"))
    def GetAll(self, interface, reply, error):
        if self.hang:
            return  # never answers
        if interface == PLAYER:
            reply(self.player_properties())
        elif interface == ROOT:
            reply(dbus.Dictionary({"Identity": dbus.String("Fake Player")}, signature="sv"))
        else:
            reply(dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v", async_callbacks=("reply", "error"))
    def Get(self, interface, name, reply, error):
        if self.hang:
            return
        reply(self.player_properties().get(name, dbus.String("")))

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.method("org.tunewell.TestPlayer", in_signature="s", out_signature="")
    def SetTrack(self, url):
        self.url = str(url)
        self.PropertiesChanged(PLAYER, self.player_properties(), dbus.Array([], signature="s"))

    @dbus.service.method("org.tunewell.TestPlayer", in_signature="", out_signature="")
    def Quit(self):
        GLib.idle_add(loop.quit)


parser = argparse.ArgumentParser()
parser.add_argument("name")
parser.add_argument("--url", default="")
parser.add_argument("--status", default="Playing")
parser.add_argument("--hang", action="store_true")
arguments = parser.parse_args()

DBusGMainLoop(set_as_default=True)
session = dbus.SessionBus()
player = Player(session, arguments.url, arguments.status, arguments.hang)
name = dbus.service.BusName("org.mpris.MediaPlayer2." + arguments.name, session)
print("ready", flush=True)
loop = GLib.MainLoop()
loop.run()
