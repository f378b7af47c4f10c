#!/usr/bin/env python3
"""The whole program as a user runs it, side by side with mpv and ffplay.

Every player runs in an X server of its own (Xvfb, a display number it picks itself, no TCP),
at the same picture size (ours at its default window size; mpv and ffplay told that size),
on the same bitstream (ours plays the .zlk that `zlk convert` copied from the peers' .mkv;
.mpg is played by all). The runs are interleaved (ours, mpv, ffplay, ours, ...) so that load
from other work on the machine falls on every player alike. What is measured, from outside:

  cpu 1x     user+system CPU of the player's process (/proc/PID/stat) over a fixed window
             that starts at its first picture on screen, in cores (CPU seconds per second)
  cpu x16    the same at 16 times normal speed: ours by clicking its faster button four
             times, as a user does; mpv --speed=16
  peak rss   VmHWM (/proc/PID/status) at the end of the 1x window
  first      time from exec to the first picture on screen: the centre of the picture's
             rectangle polled with XGetImage until it is no longer one flat colour; ours
             split into stages by the lines it writes as it passes them (VIMBRA_TRACE)
  decode     ffmpeg -threads 1 -i SOURCE -t WINDOW -f null - (sound included): the cheapest
             way to decode the same seconds; ours and mpv's 1x CPU are given against it
  back step  (1080p, paused) the one-second step-back button, pressed again and again:
             click to the picture changing on screen; mpv: seek -1 relative+exact over IPC
  seek       (1080p, paused) exact seeks 20 s on or back: ours by a click into the slider's
             channel (a page step, which seeks), mpv by seek 20 relative+exact over IPC;
             click or command to the picture changing on screen

    program_bench.py --build BUILD --work DIR [--runs N] [--window S] [--only WHAT,...]

Prints a table; the raw figures go to DIR/results.json. Nothing here is a test: no figure
is asserted, only that each player showed pictures at all.
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import tempfile
import time

SCREEN = (1280, 1024)
PICTURE = None  # our video window's client size at the default window size, from the screen
CLK_TCK = os.sysconf("SC_CLK_TCK")


# ---------------------------------------------------------------- X: grabbing the screen
class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XGetImage.restype = ctypes.POINTER(XImage)
_xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_xlib.XGetSubImage.restype = ctypes.POINTER(XImage)
_xlib.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                               ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XFlush.argtypes = [ctypes.c_void_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
# The XTEST extension, which xdotool's clicks go through too: called in-process, a click
# costs microseconds instead of the start of a process, which would count in the times.
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class Screen:
    """Reads rectangles of the root window, 32 bits a pixel (B, G, R, x)."""

    def __init__(self, display):
        self.dpy = _xlib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        self.root = _xlib.XDefaultRootWindow(self.dpy)
        self.images = {}

    def grab(self, rect):
        x, y, w, h = rect
        image = self.images.get((w, h))
        if image is None:
            image = _xlib.XGetImage(self.dpy, self.root, x, y, w, h, ALL_PLANES, ZPIXMAP)
            self.images[(w, h)] = image
        else:
            _xlib.XGetSubImage(self.dpy, self.root, x, y, w, h, ALL_PLANES, ZPIXMAP, image, 0, 0)
        im = image.contents
        assert im.bits_per_pixel == 32
        return ctypes.string_at(im.data, im.bytes_per_line * h), im.bytes_per_line

    def move(self, x, y):
        _xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        _xlib.XSync(self.dpy, 0)

    def click(self, x, y):
        """A left click at (x, y) with the real pointer, once the server has it; returns
        the time of the press."""
        self.move(x, y)
        time.sleep(0.05)  # as a hand would: the button under the pointer first
        t0 = time.monotonic()
        _xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        _xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        _xlib.XSync(self.dpy, 0)
        return t0

    def pixel(self, x, y):
        data, _ = self.grab((x, y, 1, 1))
        return data[2], data[1], data[0]

    def close(self):
        _xlib.XCloseDisplay(self.dpy)


def flat(data, bpl, w, h):
    """True while the rectangle is one colour (nothing drawn there yet, whatever the
    background: the root's black, a window's black or our dialog's face)."""
    first = data[0:3]
    for gy in range(12):
        row = (h * (2 * gy + 1) // 24) * bpl
        for gx in range(16):
            off = row + (w * (2 * gx + 1) // 32) * 4
            if data[off:off + 3] != first:
                return False
    return True


# ---------------------------------------------------------------- processes and X servers
def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def loadavg():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class XServer:
    """A private Xvfb: its own display number, its own socket, no TCP, black root."""

    def __init__(self, work):
        self.dir = tempfile.mkdtemp(dir=work, prefix="x-")
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset", "-br"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.screen = Screen(self.display)
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="xcb", SDL_AUDIODRIVER="dummy")
        self.env.pop("WAYLAND_DISPLAY", None)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click(self, x, y):
        return self.screen.click(x, y)

    def close(self):
        self.screen.close()
        self.proc.terminate()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


# ---------------------------------------------------------------- the players
class Player:
    name = ""

    def command(self, f, speed16=False, first=False):
        raise NotImplementedError

    def rect(self):
        """The picture's rectangle on the screen (x, y, w, h)."""
        raise NotImplementedError

    def setup(self, xs, proc):
        """After the first picture: whatever a user does before the measured window."""


class Ours(Player):
    name = "vimbra"

    def __init__(self, folder, name="vimbra"):
        self.folder = folder
        self.name = name
        self.picture = None  # (x, y, w, h), found by calibrate()
        self.buttons = None  # the ten buttons' centres, in bar order
        self.speed_label = None
        self.slider = None   # (x0, x1, y) of the slider's channel

    def command(self, f, speed16=False, first=False):
        # The default window each time, as at a first start.
        try:
            os.unlink(os.path.join(self.folder, "Settings.dat"))
        except FileNotFoundError:
            pass
        return [os.path.join(self.folder, "vimbra"), f["ours"]]

    def rect(self):
        return self.picture

    def faster(self, xs):
        bx, by = self.buttons[4]  # "Увеличить скорость"
        before = xs.screen.grab(self.speed_label)[0]
        for _ in range(4):
            xs.click(bx, by)
            time.sleep(0.15)
        xs.screen.move(0, 0)
        deadline = time.monotonic() + 2
        while xs.screen.grab(self.speed_label)[0] == before:
            if time.monotonic() > deadline:
                raise RuntimeError("the speed label did not change after the faster clicks")
            time.sleep(0.02)

    @staticmethod
    def window(xs):
        """The main window's geometry (x, y, w, h), once it is up and laid out."""
        last = None
        for _ in range(100):
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vimbra"],
                                 env=xs.env, capture_output=True, text=True).stdout.split()
            for w in out:
                geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", w], env=xs.env,
                                     capture_output=True, text=True).stdout
                g = dict(line.split("=") for line in geo.split())
                if int(g["WIDTH"]) > 100:
                    now = (int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"]))
                    if now == last:
                        return now
                    last = now
            time.sleep(0.1)
        raise RuntimeError("no Vimbra window")

    def find_picture(self, xs, report):
        """With no file open: the video window is the face colour inside its edge, grey
        (A0A0A0) on the left and top, white on the right and bottom."""
        wx, wy, ww, wh = self.window(xs)
        report(f"our window: {ww}x{wh} at {wx},{wy}")
        time.sleep(0.5)
        my = wy + wh // 3
        data, _ = xs.screen.grab((wx, my, ww, 1))
        row = [data[i * 4:i * 4 + 3] for i in range(ww)]
        left = row.index(b"\xa0\xa0\xa0") + 1
        right = row.index(b"\xff\xff\xff", left)
        mx = wx + left + 20
        data, _ = xs.screen.grab((mx, wy, 1, wh))
        col = [data[i * 4:i * 4 + 3] for i in range(wh)]
        top = col.index(b"\xa0\xa0\xa0") + 1
        bottom = col.index(b"\xff\xff\xff", top)
        self.picture = (wx + left, wy + top, right - left, bottom - top)
        report(f"our picture (the video window's client area): {self.picture[2]}x"
               f"{self.picture[3]} at {self.picture[0]},{self.picture[1]}")

    def calibrate(self, xs, proc, report):
        """Playing a file: the button bar's buttons (clusters of dark pixels in the bar's
        band), the speed label and the slider, from the screen."""
        wx, wy, ww, wh = self.window(xs)
        # The button bar: 36 pixels high, 54 from the client's bottom, 276 wide.
        bar_y = wy + wh - 54
        data, bpl = xs.screen.grab((wx, bar_y, 276, 36))
        dark_cols = []
        rows = set()
        for x in range(276):
            dark = False
            for y in range(36):
                b, g_, r = data[y * bpl + x * 4:y * bpl + x * 4 + 3]
                if (r + g_ + b) / 3 < 200:
                    dark = True
                    rows.add(y)
            dark_cols.append(dark)
        clusters, start, gap = [], None, 0
        for x, d in enumerate(dark_cols + [False] * 6):
            if d:
                if start is None:
                    start = x
                last, gap = x, 0
            elif start is not None:
                gap += 1
                if gap >= 5:
                    clusters.append((start, last))
                    start = None
        if len(clusters) != 10:
            raise RuntimeError(f"found {len(clusters)} buttons in the bar, not 10: {clusters}")
        cy = bar_y + (min(rows) + max(rows)) // 2
        self.buttons = [(wx + (a + b) // 2, cy) for a, b in clusters]
        report("our buttons at x " + " ".join(str(b[0]) for b in self.buttons) + f", y {cy}")
        # The speed label: 120..100 from the right, in the bottom strip.
        self.speed_label = (wx + ww - 120, wy + wh - 16, 20, 15)
        self.slider = (wx + 10, wx + ww - 10, wy + wh - 70 + 11)


class Mpv(Player):
    name = "mpv"

    def command(self, f, speed16=False, first=False):
        cmd = ["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null",
               f"--geometry={PICTURE[0]}x{PICTURE[1]}+0+0", "--keepaspect=no", "--no-osc",
               "--no-input-default-bindings", "--hwdec=no"]
        if speed16:
            cmd.append("--speed=16")
        if first:
            cmd.append("--aid=no")
        return cmd + [f["peer"]]

    def rect(self):
        return (0, 0) + PICTURE


class Ffplay(Player):
    name = "ffplay"

    def command(self, f, speed16=False, first=False):
        # setdar makes ffplay fill its window as the others do (it keeps the aspect ratio
        # otherwise); it only changes the aspect ratio's metadata.
        return ["ffplay", "-v", "quiet", "-nostats", "-x", str(PICTURE[0]), "-y", str(PICTURE[1]),
                "-left", "0", "-top", "0", "-vf", f"setdar={PICTURE[0]}/{PICTURE[1]}",
                f["peer"]]

    def rect(self):
        return (0, 0) + PICTURE


def wait_first(xs, proc, rect, timeout=20.0):
    """Seconds from now until the rectangle shows a picture; None if it never does."""
    t0 = time.monotonic()
    x, y, w, h = rect
    # The centre 60 %: an edge or a window's border never counts as a picture.
    inner = (x + w // 5, y + h // 5, w * 3 // 5, h * 3 // 5)
    while time.monotonic() - t0 < timeout:
        data, bpl = xs.screen.grab(inner)
        if not flat(data, bpl, inner[2], inner[3]):
            return time.monotonic()
        if proc.poll() is not None:
            return None
        time.sleep(0.002)
    return None


def pictures_per_second(xs, rect, seconds):
    """Pictures a second that reach the screen, after the CPU window (the polling costs CPU
    of its own): changes of the rectangle, read as fast as the server answers (a few
    hundred times a second at this size, more than any player shows)."""
    t0 = time.monotonic()
    last, changes, reads = xs.screen.grab(rect)[0], 0, 0
    while time.monotonic() - t0 < seconds:
        now = xs.screen.grab(rect)[0]
        reads += 1
        if now != last:
            changes, last = changes + 1, now
    return changes / (time.monotonic() - t0)


# The start-up's stages: the lines our program writes on its diagnostic channel
# (VIMBRA_TRACE) as it passes them, stamped as they arrive. A stage is the time from the
# line before to its own; the engine's lines say how long their parts of opening took.
STAGE_LINES = (
    ("process start", "vimbra layer: started"),
    ("Qt and the layer", "vimbra layer: toolkit started"),
    ("the dialog", "vimbra program: loading the decoder libraries"),
    ("loading the libraries", "vimbra program: decoder libraries loaded"),
    ("opening the file", "vimbra program: FileOpen = "),
)
ENGINE_STAGES = (
    ("  container and probe", "container opened in ", None),
    ("  decoders and sound", "decoders and sound opened in ", None),
    ("  first decode", "read and decoded in ", " ms,"),
    ("  first draw", "drawn in ", None),
)
STAGE_NAMES = ([n for n, _ in STAGE_LINES] + [n for n, _, _ in ENGINE_STAGES] +
               ["  the rest of opening", "window shown, to the screen"])


class StageLog:
    """Reads the program's stderr on a thread, each line with its time of arrival."""

    def __init__(self, pipe, copy):
        import threading
        self.lines = []
        self.copy = copy
        self.thread = threading.Thread(target=self._read, args=(pipe,), daemon=True)
        self.thread.start()

    def _read(self, pipe):
        for raw in pipe:
            line = raw.decode(errors="replace")
            self.lines.append((time.monotonic(), line))
            self.copy.write(line)

    def stages(self, t0, shown):
        """Milliseconds per stage (None where a line did not come before the picture)."""
        out, prev = {}, t0
        first = lambda text: next((t for t, l in self.lines if text in l), None)
        for name, text in STAGE_LINES:
            t = first(text)
            out[name] = (t - prev) * 1000 if t is not None and prev is not None else None
            prev = t
        engine = 0.0
        for name, text, end in ENGINE_STAGES:
            line = next((l for _, l in self.lines if text in l), None)
            value = None
            if line is not None:
                tail = line.split(text, 1)[1]
                value = float(tail.split(end or " ms", 1)[0])
                engine += value
            out[name] = value
        opening = out["opening the file"]
        out["  the rest of opening"] = opening - engine if opening is not None else None
        out["window shown, to the screen"] = (shown - prev) * 1000 if prev is not None else None
        return out


def run_player(work, player, f, mode, window):
    """One run in a fresh X server. mode: 'first', '1x' or 'x16'."""
    xs = XServer(work)
    out = {}
    try:
        log = open(os.path.join(xs.dir, "player.log"), "w")
        staged = mode == "first" and isinstance(player, Ours)
        env = dict(xs.env, VIMBRA_TRACE="1") if staged else xs.env
        t0 = time.monotonic()
        proc = subprocess.Popen(player.command(f, speed16=(mode == "x16" and player.name == "mpv"),
                                               first=(mode == "first")),
                                env=env, stdout=log,
                                stderr=subprocess.PIPE if staged else log,
                                stdin=subprocess.DEVNULL)
        stage_log = StageLog(proc.stderr, log) if staged else None
        try:
            shown = wait_first(xs, proc, player.rect())
            if shown is None:
                raise RuntimeError(f"{player.name} showed no picture of {f['name']}")
            out["first_ms"] = (shown - t0) * 1000
            if mode == "first":
                if stage_log:
                    out["stages"] = stage_log.stages(t0, shown)
                return out
            if mode == "x16" and isinstance(player, Ours):
                time.sleep(0.5)
                player.faster(xs)
                time.sleep(1.0)
            elif mode == "x16":
                time.sleep(1.5)
            c0, x0, w0 = cpu_ticks(proc.pid), cpu_ticks(xs.proc.pid), time.monotonic()
            time.sleep(window)
            if proc.poll() is not None:
                raise RuntimeError(f"{player.name} ended during the window on {f['name']}")
            c1, x1, w1 = cpu_ticks(proc.pid), cpu_ticks(xs.proc.pid), time.monotonic()
            out["cpu"] = (c1 - c0) / CLK_TCK / (w1 - w0)
            out["xserver_cpu"] = (x1 - x0) / CLK_TCK / (w1 - w0)
            out["rss_mb"] = peak_rss_kb(proc.pid) / 1024
            out["shown_per_s"] = pictures_per_second(xs, player.rect(), 2.0)
            return out
        finally:
            stop(proc)
            if stage_log:
                stage_log.thread.join(5)
            log.close()
    finally:
        xs.close()


def ffmpeg_decode_cpu(f, seconds):
    """CPU seconds of ffmpeg decoding the first SECONDS of the source on one thread."""
    proc = subprocess.Popen(["ffmpeg", "-v", "error", "-threads", "1", "-i", f["peer"],
                             "-t", str(seconds), "-f", "null", "-"],
                            stdin=subprocess.DEVNULL)
    _, status, ru = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode:
        raise RuntimeError(f"ffmpeg could not decode {f['peer']}")
    return (ru.ru_utime + ru.ru_stime) / seconds


def ffmpeg_gop_ms(f):
    """Wall milliseconds ffmpeg takes, on every core, to decode the first GOP's pictures
    (video only), less its time for one picture (starting up, opening the file): what a
    step back to a GOP's last picture must decode at least."""
    def wall(frames):
        t0 = time.monotonic()
        subprocess.run(["ffmpeg", "-v", "error", "-threads", "0", "-i", f["peer"], "-an",
                        "-frames:v", str(frames), "-f", "null", "-"],
                       stdin=subprocess.DEVNULL, check=True)
        return (time.monotonic() - t0) * 1000
    return max(0.0, wall(f["gop"]) - wall(1))


# ---------------------------------------------------------------- stepping and seeking
def save_shot(name, data, rect):
    """With VIMBRA_BENCH_SHOTS=DIR, keeps the rectangle's pixels as DIR/NAME.ppm, to check
    by eye which picture a step or seek showed."""
    folder = os.environ.get("VIMBRA_BENCH_SHOTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    w, h = rect[2], rect[3]
    bpl = len(data) // h
    rgb = bytearray()
    for y in range(h):
        row = data[y * bpl:y * bpl + w * 4]
        for x in range(w):
            rgb += bytes((row[x * 4 + 2], row[x * 4 + 1], row[x * 4]))
    with open(os.path.join(folder, name + ".ppm"), "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h) + bytes(rgb))


def changed_after(xs, rect, before, t0, timeout=10.0):
    while time.monotonic() - t0 < timeout:
        data, _ = xs.screen.grab(rect)
        if data != before:
            return (time.monotonic() - t0) * 1000
        time.sleep(0.001)
    return None


def settle(xs, rect, quiet=0.6, timeout=10.0):
    """Waits until the rectangle has not changed for QUIET seconds; returns its pixels."""
    end = time.monotonic() + timeout
    last, since = xs.screen.grab(rect)[0], time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.02)
        now = xs.screen.grab(rect)[0]
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return last
    return last


def ours_steps(work, ours, f, presses):
    """Paused 1080p: one-second step back pressed again and again (click to change), and a
    slider page step (an exact seek) each way, clicked likewise."""
    xs = XServer(work)
    try:
        proc = subprocess.Popen(ours.command(f), env=xs.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            if wait_first(xs, proc, ours.picture) is None:
                raise RuntimeError("no first picture")
            time.sleep(f["pause_at"])
            xs.click(*ours.buttons[1])  # "Пауза"
            xs.screen.move(0, 0)
            rect = ours.picture
            back = []
            for i in range(presses):
                before = settle(xs, rect, quiet=1.0)
                save_shot(f"vimbra-back-{i}", before, rect)
                t0 = xs.click(*ours.buttons[5])  # "Кадр назад": one second back
                back.append(changed_after(xs, rect, before, t0))
                xs.screen.move(0, 0)
            seeks = []
            x0, x1, y = ours.slider
            # A click right of the thumb pages 20 s on, left of it 20 s back.
            for i, x in enumerate((x1, x1, x0, x1, x1)):
                before = settle(xs, rect)
                save_shot(f"vimbra-seek-{i}", before, rect)
                t0 = xs.click(x, y)
                seeks.append(changed_after(xs, rect, before, t0))
                xs.screen.move(0, 0)
            return back, seeks
        finally:
            stop(proc)
    finally:
        xs.close()


class MpvIpc:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX)
        for _ in range(200):
            try:
                self.sock.connect(path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                time.sleep(0.05)
        self.f = self.sock.makefile("rwb")

    def send(self, *cmd):
        self.f.write((json.dumps({"command": list(cmd)}) + "\n").encode())
        self.f.flush()


def mpv_steps(work, f, presses):
    """The same on mpv: paused at the same place, seek -1 relative+exact again and again,
    then exact seeks by the same steps as our page steps (20 s on or back)."""
    xs = XServer(work)
    sock = os.path.join(xs.dir, "mpv.sock")
    try:
        cmd = Mpv().command(f)[:-1] + ["--hr-seek=yes", "--keep-open=yes",
                                       f"--input-ipc-server={sock}", f["peer"]]
        proc = subprocess.Popen(cmd, env=xs.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            rect = Mpv().rect()
            if wait_first(xs, proc, rect) is None:
                raise RuntimeError("no first picture")
            ipc = MpvIpc(sock)
            time.sleep(f["pause_at"])
            ipc.send("set_property", "pause", True)
            back = []
            for i in range(presses):
                before = settle(xs, rect, quiet=1.0)
                save_shot(f"mpv-back-{i}", before, rect)
                t0 = time.monotonic()
                ipc.send("seek", -1, "relative+exact")
                back.append(changed_after(xs, rect, before, t0))
            seeks = []
            for i, step in enumerate((20, 20, -20, 20, 20)):
                before = settle(xs, rect)
                save_shot(f"mpv-seek-{i}", before, rect)
                t0 = time.monotonic()
                ipc.send("seek", step, "relative+exact")
                seeks.append(changed_after(xs, rect, before, t0))
            return back, seeks
        finally:
            stop(proc)
    finally:
        xs.close()


# ---------------------------------------------------------------- the table
def spread(values):
    v = [x for x in values if x is not None]
    if not v:
        return "n/a"
    return f"{statistics.median(v):8.3f} ({min(v):.3f}-{max(v):.3f})"


def max_(values):
    v = [x for x in values if x is not None]
    return max(v) if v else None


def med(values):
    v = [x for x in values if x is not None]
    return statistics.median(v) if v else None


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "n/a"


def paired(a, b):
    r = [x / y for x, y in zip(a, b) if x is not None and y]
    return f"{min(r):.2f}-{max(r):.2f}" if r else "n/a"


def print_table(results, files, runs, who="vimbra"):
    say = lambda s: print(s, flush=True)
    if who != "vimbra":
        say(f"\n== the same figures for {who} (--base {results.get('base', '')})")
    results = {k.replace(f"/{who}", "/ours"): v for k, v in results.items()}
    loads = results["load"]
    say("")
    say(f"== whole program, {runs} interleaved runs each; median (min-max); ratio = ours / "
        f"peer of the medians, then the range of the per-round ratios")
    say(f"   machine: {results['cores']} cores, load average {min(loads):.1f}-{max(loads):.1f} "
        f"during the runs; picture {'x'.join(map(str, results.get('picture', ('?', '?'))))} for every player")
    hdr = f"{'figure':44} {'ours':>26} {'peer':>8} {'peer figure':>26} {'ratio':>6} {'per round':>10}"
    say(hdr)

    def line(label, ours_v, peer, peer_v):
        say(f"{label:44} {spread(ours_v):>26} {peer:>8} {spread(peer_v):>26} "
            f"{ratio(med(ours_v), med(peer_v)):>6} {paired(ours_v, peer_v):>10}")

    for f in files:
        n = f["name"]
        g = lambda k: results.get(f"{n}/{k}", [])
        if g("cpu1/ours"):
            for p in ("mpv", "ffplay"):
                line(f"{n} CPU 1x (cores)", g("cpu1/ours"), p, g(f"cpu1/{p}"))
            for p in ("mpv", "ffplay"):
                line(f"{n} X server CPU 1x (cores)", g("xcpu1/ours"), p, g(f"xcpu1/{p}"))
            if g("shown1/ours"):
                line(f"{n} pictures on screen a second 1x", g("shown1/ours"), "mpv",
                     g("shown1/mpv"))
        if g("decode") and g("cpu1/ours"):
            line(f"{n} CPU 1x / decode -threads 1", g("cpu1/ours"), "ffmpeg", g("decode"))
            line(f"{n} (mpv's CPU 1x / decode)", g("cpu1/mpv"), "ffmpeg", g("decode"))
        if g("cpu16/ours"):
            line(f"{n} CPU x16 (cores)", g("cpu16/ours"), "mpv", g("cpu16/mpv"))
            line(f"{n} X server CPU x16 (cores)", g("xcpu16/ours"), "mpv", g("xcpu16/mpv"))
            if g("shown16/ours"):
                line(f"{n} pictures on screen a second x16", g("shown16/ours"), "mpv",
                     g("shown16/mpv"))
        if g("rss/ours"):
            for p in ("mpv", "ffplay"):
                line(f"{n} peak RSS (MB)", g("rss/ours"), p, g(f"rss/{p}"))
        if g("first/ours"):
            for p in ("mpv", "ffplay"):
                line(f"{n} exec to first picture (ms)", g("first/ours"), p, g(f"first/{p}"))
        if g("stages/ours"):
            say(f"{'':44} ours from exec to the first picture, stage by stage (ms):")
            for stage in STAGE_NAMES:
                say(f"{'':46}{stage:32} {spread([r.get(stage) for r in g('stages/ours')]):>26}")
        if g("back/ours"):
            ob, mb = g("back/ours"), g("back/mpv")
            line(f"{n} 1 s back, first press (ms)", [b[0] for b in ob], "mpv", [b[0] for b in mb])
            line(f"{n} 1 s back, later presses (ms)", [x for b in ob for x in b[1:]], "mpv",
                 [x for b in mb for x in b[1:]])
            line(f"{n} 1 s back, worst press (ms)", [max_(b) for b in ob], "mpv",
                 [max_(b) for b in mb])
            if g("gopdecode"):
                line(f"{n} 1 s back, worst press (ms)", [max_(b) for b in ob], "ffmpeg",
                     g("gopdecode"))
                say(f"{'':44} ffmpeg: a GOP's pictures decoded on every core, wall ms")
            for name, runs_ in ((who, ob), ("mpv", mb)):
                per = [med([b[i] for b in runs_ if i < len(b)]) for i in range(len(runs_[0]))]
                say(f"{'':44} {name} press by press (median ms): " +
                    " ".join("n/a" if p is None else f"{p:.0f}" for p in per))
            line(f"{n} exact seek (ms)", [x for s in g("seek/ours") for x in s], "mpv",
                 [x for s in g("seek/mpv") for x in s])
            line(f"{n} exact seek, worst of a run (ms)", [max_(s) for s in g("seek/ours")],
                 "mpv", [max_(s) for s in g("seek/mpv")])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--files", required=True, help="files.json written by run.sh")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--window", type=float, default=20.0)
    ap.add_argument("--window16", type=float, default=10.0)
    ap.add_argument("--only", default="first,1x,x16,decode,steps")
    ap.add_argument("--table", action="store_true", help="only print DIR/results.json again")
    ap.add_argument("--base", help="another build of ours, run in the same rounds (as 'base')")
    args = ap.parse_args()
    only = set(args.only.split(","))
    files = json.load(open(args.files))
    if args.table:
        results = json.load(open(os.path.join(args.work, "results.json")))
        print_table(results, files, args.runs)
        if results.get("base"):
            print_table(results, files, args.runs, "base")
        return
    folder = os.path.join(args.work, "program")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(args.build, "bin"), folder, symlinks=True)
    ours, mpv, ffplay = Ours(folder), Mpv(), Ffplay()
    base = None
    if args.base:
        bfolder = os.path.join(args.work, "program-base")
        shutil.rmtree(bfolder, ignore_errors=True)
        shutil.copytree(os.path.join(args.base, "bin"), bfolder, symlinks=True)
        base = Ours(bfolder, "base")
    mine = [ours] + ([base] if base else [])
    say = lambda s: print(s, flush=True)

    # Calibration: our window at its default size, first with no file (the picture's
    # rectangle), then playing the first file (the buttons).
    global PICTURE
    for args_ in ([], [files[0]["ours"]]):
        xs = XServer(args.work)
        try:
            cmd = ours.command(files[0])[:1] + args_
            proc = subprocess.Popen(cmd, env=xs.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            try:
                if not args_:
                    ours.find_picture(xs, say)
                else:
                    if wait_first(xs, proc, ours.picture) is None:
                        raise RuntimeError("no picture in our video window")
                    time.sleep(1)
                    ours.calibrate(xs, proc, say)
            finally:
                stop(proc)
        finally:
            xs.close()
    PICTURE = ours.picture[2:]
    if base:  # the same window: the layout is found once
        base.picture, base.buttons = ours.picture, ours.buttons
        base.speed_label, base.slider = ours.speed_label, ours.slider

    results = {"load": [], "cores": os.cpu_count(), "picture": list(PICTURE),
               "base": args.base or ""}
    def add(key, value):
        results.setdefault(key, []).append(value)

    t_start = time.monotonic()
    for r in range(args.runs):
        results["load"].append(loadavg())
        say(f"-- round {r + 1} of {args.runs} (load average {loadavg():.1f} on "
            f"{os.cpu_count()} cores, {time.monotonic() - t_start:.0f} s)")
        for f in files:
            n = f["name"]
            if "first" in only:
                for p in (*mine, mpv, ffplay):
                    o = run_player(args.work, p, f, "first", 0)
                    add(f"{n}/first/{p.name}", o["first_ms"])
                    if "stages" in o:
                        add(f"{n}/stages/{p.name}", o["stages"])
            if "1x" in only:
                for p in (*mine, mpv, ffplay):
                    o = run_player(args.work, p, f, "1x", args.window)
                    add(f"{n}/cpu1/{p.name}", o["cpu"])
                    add(f"{n}/xcpu1/{p.name}", o["xserver_cpu"])
                    add(f"{n}/rss/{p.name}", o["rss_mb"])
                    add(f"{n}/shown1/{p.name}", o["shown_per_s"])
            if "decode" in only:
                add(f"{n}/decode", ffmpeg_decode_cpu(f, args.window))
            if "x16" in only and f.get("x16"):
                for p in (*mine, mpv):
                    o = run_player(args.work, p, f, "x16", args.window16)
                    add(f"{n}/cpu16/{p.name}", o["cpu"])
                    add(f"{n}/shown16/{p.name}", o["shown_per_s"])
                    add(f"{n}/xcpu16/{p.name}", o["xserver_cpu"])
            if "steps" in only and f.get("steps"):
                add(f"{n}/gopdecode", ffmpeg_gop_ms(f))
                for p in mine:
                    b, s = ours_steps(args.work, p, f, 8)
                    add(f"{n}/back/{p.name}", b)
                    add(f"{n}/seek/{p.name}", s)
                b, s = mpv_steps(args.work, f, 8)
                add(f"{n}/back/mpv", b)
                add(f"{n}/seek/mpv", s)
        json.dump(results, open(os.path.join(args.work, "results.json"), "w"), indent=1)
    results["load"].append(loadavg())
    json.dump(results, open(os.path.join(args.work, "results.json"), "w"), indent=1)

    results["picture"] = list(PICTURE)
    json.dump(results, open(os.path.join(args.work, "results.json"), "w"), indent=1)
    print_table(results, files, args.runs)
    if base:
        print_table(results, files, args.runs, "base")


if __name__ == "__main__":
    main()
