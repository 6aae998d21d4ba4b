#!/usr/bin/env python3
"""window_keymap.py: gives the Latin-1 letters the window scripts type (the small á to ú, â, ê, ô, ã, õ, ç,
à) keys of their own on the display, on keycodes the keymap leaves empty, through libX11 by
ctypes. Without them xdotool types such a letter by remapping a spare key for a moment and back, and a
client slow to read the key (a sanitizer build on a loaded machine) then sees it after the remapping
was undone, and the letter is lost. Used by window_common.bash."""
import ctypes
import ctypes.util
import sys

LETTERS = "áéíóúâêôãõçà"   # Xvfb leaves 19 keycodes empty

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
low, high = ctypes.c_int(), ctypes.c_int()
x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
per = ctypes.c_int()
count = high.value - low.value + 1
table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
empty = [low.value + k for k in range(count)
         if all(table[k * per.value + j] == 0 for j in range(per.value))]
x11.XFree(table)
if len(empty) < len(LETTERS):
    sys.exit("not enough empty keycodes")
for letter, code in zip(LETTERS, reversed(empty)):
    keysym = (ctypes.c_ulong * 1)(ord(letter))   # a Latin-1 letter's keysym is its code
    x11.XChangeKeyboardMapping(display, code, 1, keysym, 1)
x11.XSync(display, 0)
x11.XCloseDisplay(display)
