#!/usr/bin/env python3
"""Benchmarks of modgen, plugedit, codeplug and iupsim: one table on standard output.

    python3 bench/bench.py [--bin-dir build/release] [--idle 10] [--markdown FILE]
                           [--windows-dir build/windows]

Every figure comes from the real binaries, each run on a pseudo-terminal that
this script owns (80 x 25, TERM=xterm-256color) and driven by the bytes that
a terminal sends for its keys:

- start-up: from fork to the last byte of the first full screen (the first
  burst of output, ended by 250 ms of silence), and the bytes of that burst;
- bytes sent to the terminal for one key: everything read from the master
  until 200 ms of silence (highlight move in modgen's main menu, channel move
  in plugedit's grid, page switch in plugedit's memory view);
- idle CPU: the process's run time (/proc/PID/task/*/schedstat, ns; the
  utime+stime ticks of /proc/PID/stat where that is missing) over --idle
  seconds with nothing typed, all four screens at the same time;
- peak memory: VmHWM of /proc/PID/status at the end of each run;
- the programmer link: modgen writes all 32 modes to iupsim and reads them
  back through its menus. Paced: iupsim --pace behind bench/line.py, which
  plays a 2400-baud line in both directions (a pseudo-terminal has no line
  rate); the time from the host's first byte to the device's last, against
  the bytes exchanged at 240 bytes a second. Unpaced: iupsim straight on its
  pseudo-terminal; the time between the first and the last command as iupsim
  logged them (its --log on a FIFO), per exchange;
- the page (build/web/syntorx.html, when built and web/node_modules is there):
  in headless chromium, page ready (navigation start to the module compiled
  and the grid drawn, median of fresh pages), one edit to the grid drawn
  again (95th percentile, median and worst of 60 on a 32-mode plug), the
  file's size, and its programmer link at 2400 baud as modgen's above: the
  page writes the 32 modes and reads them back through the browser tests'
  Web Serial stand-in, whose port is line.py's host end (web/bench/burn.js);
- codeplug: conversions per second of a 32-mode raw file to every format and
  back (each a whole run of the program: start, read, write through a
  temporary file and a rename), and the start-up time of `codeplug show`
  (from spawn to exit, standard output to /dev/null), median of many runs.

Goals are measured, not asserted: the exit status is 0 when every figure
could be taken, whatever it is, and 1 when a run failed.
"""
import argparse
import fcntl
import json
import os
import platform
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))

KEYS = {
    "Up": b"\x1b[A", "Down": b"\x1b[B", "Right": b"\x1b[C", "Left": b"\x1b[D",
    "Home": b"\x1b[H", "End": b"\x1b[F", "PgUp": b"\x1b[5~", "PgDn": b"\x1b[6~",
    "Enter": b"\r", "Esc": b"\x1b", "Space": b" ", "Tab": b"\t",
    "F1": b"\x1bOP", "F2": b"\x1bOQ", "F3": b"\x1bOR", "F4": b"\x1bOS",
    "F10": b"\x1b[21~",
}

ESCAPES = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[()*+].|\x1b[=>78cM]")


def plain(data):
    """The text of terminal output, escape sequences dropped."""
    return ESCAPES.sub(b"", data).decode("utf-8", "replace")


class BenchError(Exception):
    pass


def cpu_ns(pid):
    """Run time of every thread of the process so far, in ns."""
    total, found = 0, False
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
                found = True
    except (OSError, ValueError, IndexError):
        found = False
    if found:
        return total
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    return ticks * 1_000_000_000 // os.sysconf("SC_CLK_TCK")


def wineservers(prefix):
    """The wineserver processes of a wine prefix."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/comm") as f:
                if not f.read().startswith("wineserver"):
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read().split(b"\0")
            if f"WINEPREFIX={prefix}".encode() in env:
                found.append(int(pid))
        except OSError:
            pass
    return found


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Fifo:
    """A FIFO that a program writes lines to; each line is kept with its time."""

    def __init__(self, path):
        self.path = path
        os.mkfifo(path)
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        self.buf = b""
        self.lines = []  # (t_ns, text)

    def pump(self):
        while True:
            try:
                d = os.read(self.fd, 65536)
            except BlockingIOError:
                return
            if not d:
                return
            now = time.monotonic_ns()
            self.buf += d
            while b"\n" in self.buf:
                line, self.buf = self.buf.split(b"\n", 1)
                self.lines.append((now, line.decode("ascii", "replace")))


class Term:
    """A program on a pseudo-terminal of 80 x 25 that this script holds."""

    def __init__(self, argv, cwd, env_extra=None, watch=()):
        self.argv = argv
        self.watch = list(watch)  # Fifos read while waiting
        m, s = os.openpty()
        fcntl.ioctl(s, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ)
        for k in [k for k in env if k.startswith(("PC_", "LSAN_", "ASAN_"))]:
            del env[k]
        # MODGEN_BACKUPS=none: the link runs leave no backups in the home folder.
        env.update({"TERM": "xterm-256color", "PC_LPT1": os.path.join(cwd, "lpt1.txt"),
                    "COLUMNS": "80", "LINES": "25", "MODGEN_BACKUPS": "none"})
        env.update(env_extra or {})
        self.t_start = time.monotonic_ns()
        self.proc = subprocess.Popen(
            argv, stdin=s, stdout=s, stderr=s, cwd=cwd, env=env, close_fds=True,
            start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(s)
        self.master = m
        self.out = b""   # everything the program has written
        self.last_ns = None

    @property
    def pid(self):
        return self.proc.pid

    def read_quiet(self, quiet=0.2, limit=10.0):
        """Reads until `quiet` seconds pass without output; returns what came."""
        got = b""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            fds = [self.master] + [w.fd for w in self.watch]
            r, _, _ = select.select(fds, [], [], quiet)
            for w in self.watch:
                if w.fd in r:
                    w.pump()
            if self.master in r:
                try:
                    d = os.read(self.master, 65536)
                except OSError:
                    d = b""
                if not d:
                    break
                got += d
                self.last_ns = time.monotonic_ns()
            elif not [w for w in self.watch if w.fd in r]:
                break
        self.out += got
        return got

    def wait_for(self, text, limit=5.0):
        """Reads until `text` has been shown (and the output has settled)."""
        got = b""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            got += self.read_quiet(quiet=0.05, limit=max(0.05, end - time.monotonic()))
            if text in plain(got):
                return got + self.read_quiet()
            if self.proc.poll() is not None:
                break
        raise BenchError(f"{os.path.basename(self.argv[0])}: \"{text}\" did not appear")

    def send(self, *keys):
        for k in keys:
            os.write(self.master, KEYS[k] if k in KEYS else k.encode())

    def key(self, name, quiet=0.2):
        """Sends one key; returns the bytes the program wrote in answer."""
        self.read_quiet(quiet=0.05)
        self.send(name)
        return self.read_quiet(quiet=quiet)

    def cpu_ns(self):
        return cpu_ns(self.pid)

    def hwm_kb(self):
        return vm_hwm_kb(self.pid)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.master >= 0:
            os.close(self.master)
            self.master = -1


class Bench:
    def __init__(self, bin_dir, idle_s, work):
        self.modgen = os.path.join(bin_dir, "modgen", "modgen")
        self.plugedit = os.path.join(bin_dir, "plugedit", "plugedit")
        self.iupsim = os.path.join(bin_dir, "tools", "iupsim", "iupsim")
        self.codeplug = os.path.join(bin_dir, "codeplug", "codeplug")
        for p in (self.modgen, self.plugedit, self.iupsim, self.codeplug):
            if not os.access(p, os.X_OK):
                raise BenchError(f"missing {p} (build it first: make release)")
        self.idle_s = idle_s
        self.work = work
        self.rows = []      # (measure, where, value text, goal text, met: True/False/None)
        self.failures = []
        self.notes = []     # details, printed under the table
        self.hwm = {}       # program -> max VmHWM kB
        self.terms = []

    # --- helpers -------------------------------------------------------------
    def row(self, measure, where, value, goal="", met=None, note=None):
        if note:
            self.notes.append(note)
            value += f" [{len(self.notes)}]"
        self.rows.append((measure, where, value, goal, met))

    def failed(self, measure, where, why):
        self.rows.append((measure, where, "not measured: " + why, "", None))
        self.failures.append(f"{measure} ({where}): {why}")

    def term(self, prog, env=None, watch=()):
        t = Term([prog], self.work, env, watch)
        self.terms.append(t)
        return t

    def note_hwm(self, name, t):
        try:
            self.hwm[name] = max(self.hwm.get(name, 0), t.hwm_kb())
        except OSError:
            pass

    def modgen_to_menu(self, env=None, watch=()):
        t = self.term(self.modgen, env, watch)
        t.wait_for("CREDITS")
        t.send("Space")
        t.wait_for("DISCLAIMER")
        t.send("Space")
        t.wait_for("NUMBER OF MODES")
        return t

    def plugedit_to_main(self):
        t = self.term(self.plugedit)
        t.wait_for("Ver 2.1")
        t.send("x")  # closes the title; the key itself is dropped
        t.read_quiet()
        if "F1 = Edit Channels" not in plain(t.out):
            raise BenchError("plugedit: no main screen")
        return t

    # --- start-up and the first full screen ------------------------------------
    def startup(self, runs=7):
        for name, prog, text in (("modgen", self.modgen, "CREDITS"),
                                 ("plugedit", self.plugedit, "Ver 2.1")):
            times, sizes = [], []
            try:
                for _ in range(runs):
                    t = Term([prog], self.work)
                    first = t.read_quiet(quiet=0.25, limit=5)
                    if text not in plain(first) or t.last_ns is None:
                        t.stop()
                        raise BenchError(f"{name}: no first screen")
                    times.append((t.last_ns - t.t_start) / 1e6)
                    sizes.append(len(first))
                    self.note_hwm(name, t)
                    t.stop()
            except BenchError as e:
                self.failed("start-up to the first full screen", name, str(e))
                continue
            ms = statistics.median(times)
            self.row("start-up to the first full screen", f"{name} (median of {runs})",
                     f"{ms:.1f} ms (max {max(times):.1f})", "< 50 ms", ms < 50)
            size = max(sizes)
            self.row("bytes to the terminal: first full screen", name,
                     f"{size} B", "<= 8 KB", size <= 8192)

    # --- screens: keys, then idling ----------------------------------------------
    def screens(self):
        idle = []  # (where, Term)

        try:
            t = self.modgen_to_menu()
            moves = [len(t.key("Down")) for _ in range(9)]  # round the nine items
            if any(n == 0 for n in moves):
                raise BenchError("modgen: a Down in the main menu drew nothing")
            self.row("bytes to the terminal: highlight move", "modgen main menu (Down)",
                     f"{moves[0]} B (max of 9: {max(moves)})", "<= 200 B", max(moves) <= 200)
            idle.append(("modgen main menu", t))
        except BenchError as e:
            self.failed("bytes to the terminal: highlight move", "modgen main menu", str(e))

        try:
            t = self.modgen_to_menu()
            t.send("Down", "Down", "Down", "Enter")  # EDIT MODE DATA
            t.wait_for("CURRENT MODE")
            idle.append(("modgen mode editor", t))
        except BenchError as e:
            self.failed("idle CPU", "modgen mode editor", str(e))

        try:
            idle.append(("plugedit main screen", self.plugedit_to_main()))
        except BenchError as e:
            self.failed("idle CPU", "plugedit main screen", str(e))

        try:
            t = self.plugedit_to_main()
            t.send("F1")
            t.wait_for("RcvFreq")
            moves = [len(t.key("Down")) for _ in range(15)]  # channels 1 to 16: one page
            if any(n == 0 for n in moves):
                raise BenchError("plugedit: a Down in the grid drew nothing")
            self.row("bytes to the terminal: channel move", "plugedit grid (Down)",
                     f"{moves[0]} B (max of 15: {max(moves)})", "<= 200 B", max(moves) <= 200)
            idle.append(("plugedit grid", t))
        except BenchError as e:
            self.failed("bytes to the terminal: channel move", "plugedit grid", str(e))

        try:
            t = self.plugedit_to_main()
            # Fill all 32 channels, so that the two pages differ in every row
            # and not only in the row labels (an empty table encodes as FFh).
            t.send("F1")
            t.wait_for("RcvFreq")
            for ch in range(32):
                rx = f"{146000 + 20 * ch:06d}"
                tx = f"{146600 + 20 * ch:06d}"
                t.send(rx, tx, "Home", "Down")  # six digits fill a field and move on
                t.read_quiet(quiet=0.02)
            t.send("F2")  # leaves the grid, encodes, shows the view
            t.wait_for("Use SpaceBar for next page")
            if "146.02" not in plain(t.out):
                raise BenchError("plugedit: the typed frequencies did not reach the grid")
            flips = [len(t.key("Space")) for _ in range(4)]
            if any(n == 0 for n in flips):
                raise BenchError("plugedit: Space in the memory view drew nothing")
            self.row("bytes to the terminal: page switch", "plugedit memory view (Space)",
                     f"{flips[0]} B (max of 4: {max(flips)}; 32 channels in use)", "", None)
            self.note_hwm("plugedit", t)
        except BenchError as e:
            self.failed("bytes to the terminal: page switch", "plugedit memory view", str(e))

        if idle:
            for _, t in idle:
                t.read_quiet(quiet=0.3)
            before = [(t.cpu_ns(), len(t.out)) for _, t in idle]
            time.sleep(self.idle_s)
            for (where, t), (c0, n0) in zip(idle, before):
                ms = (t.cpu_ns() - c0) / 1e6
                t.read_quiet(quiet=0.05)
                wrote = len(t.out) - n0
                limit = 10.0 * self.idle_s / 10
                extra = f", {wrote} B written" if wrote else ""
                self.row(f"idle CPU over {self.idle_s:g} s", where, f"{ms:.2f} ms{extra}",
                         f"<= {limit:g} ms", ms <= limit)
        for where, t in idle:
            self.note_hwm(where.split()[0], t)

    # --- the Windows build under wine ----------------------------------------------
    def windows(self, win_dir):
        """modgen.exe idling at its main menu under wine, next to the native
        figure: the run time of the wine process that is modgen.exe (all its
        threads), and, as a note, what the prefix's wineserver used meanwhile."""
        exe = os.path.join(os.path.abspath(win_dir), "modgen", "modgen.exe")
        run = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "wine-run.sh")
        if not os.path.exists(exe) or not shutil.which("wine"):
            self.failed(f"idle CPU over {self.idle_s:g} s", "modgen.exe main menu (wine)",
                        "no wine or no " + exe + " (make windows)")
            return
        prefix = os.path.join(os.path.abspath(win_dir), "wineprefix")
        t = Term(["sh", run, prefix, exe], self.work)
        self.terms.append(t)
        try:
            t.wait_for("CREDITS", limit=60.0)
            t.send("Space")
            t.wait_for("DISCLAIMER", limit=10.0)
            t.send("Space")
            t.wait_for("NUMBER OF MODES", limit=10.0)
        except BenchError as e:
            self.failed(f"idle CPU over {self.idle_s:g} s", "modgen.exe main menu (wine)", str(e))
            return
        t.read_quiet(quiet=0.5)
        servers = [pid for pid in wineservers(prefix)]
        c0 = cpu_ns(t.pid)
        s0 = sum(cpu_ns(p) for p in servers)
        time.sleep(self.idle_s)
        ms = (cpu_ns(t.pid) - c0) / 1e6
        sms = (sum(cpu_ns(p) for p in servers) - s0) / 1e6
        limit = 10.0 * self.idle_s / 10
        self.row(f"idle CPU over {self.idle_s:g} s", "modgen.exe main menu (wine)", f"{ms:.2f} ms",
                 f"<= {limit:g} ms", ms <= limit,
                 note=f"modgen.exe under wine; the prefix's wineserver used {sms:.2f} ms meanwhile")

    # --- the programmer link -----------------------------------------------------
    def link_session(self, paced):
        """modgen writes all 32 modes to iupsim, then reads all 32; returns what
        is needed for the figures."""
        tag = "paced" if paced else "unpaced"
        dev = os.path.join(self.work, f"iup-{tag}")
        log = Fifo(os.path.join(self.work, f"iup-{tag}.log"))
        # The strict programmer: a host that left a packet half sent would
        # fall out of step with it and show it.
        argv = [self.iupsim, "--link", dev, "--log", log.path, "--strict",
                "--save", os.path.join(self.work, f"eprom-{tag}.bin")]
        if paced:
            argv.append("--pace")
        sim = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, cwd=self.work)
        relay = None
        events = os.path.join(self.work, f"line-{tag}.txt")
        try:
            for _ in range(200):
                if os.path.islink(dev):
                    break
                time.sleep(0.01)
            else:
                raise BenchError("iupsim made no link")
            port = dev
            if paced:
                port = os.path.join(self.work, f"line-{tag}")
                relay = subprocess.Popen(
                    [sys.executable, os.path.join(HERE, "line.py"), "--host", port,
                     "--device", dev, "--baud", "2400", "--events", events],
                    stdin=subprocess.DEVNULL)
                for _ in range(200):
                    if os.path.islink(port):
                        break
                    time.sleep(0.01)
                else:
                    raise BenchError("line.py made no link")
            t = self.modgen_to_menu({"PC_COM1": port}, watch=[log])
            t.send("Down", "Down", "Enter")  # NUMBER OF MODES
            t.wait_for("Number of modes:")
            t.send("32", "Enter")
            t.read_quiet()
            t.send("Down", "Down", "Enter")  # WRITE DATA
            t.wait_for("WRITE ALL MODES TO PROGRAMMER")
            ops = []
            for item, keys in (("write", ("Down", "Down", "Enter")),
                               ("read", ("Down", "Enter"))):
                if item == "read":
                    t.send("Down", "Enter")  # READ DATA
                    t.wait_for("READ DATA FROM PROGRAMMER")
                c0 = t.cpu_ns()
                t0 = time.monotonic_ns()
                t.send(*keys)
                # The operation shows a line for each mode; after the last one
                # the status stays for 2 s, then the window closes.
                got = t.read_quiet(quiet=2.6, limit=120)
                ops.append({"cpu_ns": t.cpu_ns() - c0, "t0": t0, "t1": time.monotonic_ns(),
                            "screen": plain(got)})
            log.pump()
            self.note_hwm("modgen", t)
            try:
                self.hwm["iupsim"] = max(self.hwm.get("iupsim", 0), vm_hwm_kb(sim.pid))
            except OSError:
                pass
            t.stop()
        finally:
            if relay is not None:
                relay.send_signal(signal.SIGTERM)
                try:
                    relay.wait(10)
                except subprocess.TimeoutExpired:
                    relay.kill()
                    relay.wait()
            sim.send_signal(signal.SIGTERM)
            try:
                _, err = sim.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                sim.kill()
                _, err = sim.communicate()
            os.close(log.fd)
        for op in ops:
            op["commands"] = [(ts, line) for ts, line in log.lines if op["t0"] <= ts <= op["t1"]]
            if paced:
                op["line"] = []
                with open(events) as f:
                    for raw in f:
                        ts, d, n = raw.split()
                        if op["t0"] <= int(ts) <= op["t1"]:
                            op["line"].append((int(ts), d, int(n)))
        return ops

    def check_op(self, name, op):
        letters = [c.split()[0] for _, c in op["commands"]]
        letter = "P" if name == "write" else "R"
        if "Command timeout." in op["screen"]:
            raise BenchError(f"{name}: \"Command timeout.\" on the screen")
        if name == "write" and "Verified: 32 modes" not in op["screen"]:
            raise BenchError("write: no \"Verified: 32 modes\" on the screen")
        if letters.count(letter) != 32:
            raise BenchError(f"{name}: {letters.count(letter)} \"{letter}\" commands, want 32 "
                             f"(logged: {' '.join(letters) or 'none'})")
        return letters

    def paced_row(self, what, where, name, ev, letters, goal=1.04, extra=""):
        """The row of a paced operation from line.py's record of the line."""
        byte_ns = 10 * 1_000_000_000 / 2400
        # After each answer modgen watches the line for a character time and
        # a half (6 ms at 2400 baud: a byte that follows back to back comes a
        # character time later, 4.2 ms, and a USB adapter may hold it up to
        # 1 ms more) before it sends anything more: an answer longer than it
        # said is not accepted, and with one command outstanding nothing may
        # go out meanwhile. That silence is the protocol's own floor: no host
        # that keeps to it can do better than line rate plus one watch
        # between two exchanges (the last answer's watch ends after the span).
        guard_ns = (15 * 1000 // 2400) * 1_000_000
        if not ev:
            raise BenchError(f"{name}: nothing passed the line")
        nbytes = sum(n for _, _, n in ev)
        host = sum(n for _, d, n in ev if d == "h")
        # The host's first byte was sent one byte time before it arrived.
        span = ev[-1][0] - (ev[0][0] - byte_ns)
        limit = nbytes * byte_ns
        ratio = span / limit
        # The watch after the last answer falls outside the span, which ends
        # at the device's last byte.
        floor = (limit + (len(letters) - 1) * guard_ns) / limit
        # The host's turn-arounds: from the device's last byte of an answer
        # to the host's next byte on the line, less that byte's own time.
        # They alternate: after the length byte comes the acknowledge, after
        # the response the next command.
        turns = [b[0] - a[0] - byte_ns for a, b in zip(ev, ev[1:]) if a[1] == "d" and b[1] == "h"]

        def avg_ms(xs):
            return sum(xs) / len(xs) / 1e6 if xs else 0.0
        self.row(f"programmer link at 2400 baud, time / line-rate limit: {what}", where,
                 f"{ratio:.3f} x ({span / 1e9:.2f} s for {nbytes} B; floor {floor:.3f} x)",
                 f"<= {goal:g} x" if goal else "", ratio <= goal if goal else None,
                 note=f"paced {name}: {host} B sent, {nbytes - host} B received in "
                 f"{len(letters)} exchanges ({' '.join(compact(letters))}); the host "
                 f"turned round in {avg_ms(turns[0::2]):.2f} ms on average before an "
                 f"acknowledge and {avg_ms(turns[1::2]):.2f} ms before the next command, "
                 f"{guard_ns / 1e6:.0f} ms of it the watch over the answer: the floor "
                 f"{floor:.3f} x is the line rate plus that watch between two exchanges, "
                 f"{ratio / floor:.3f} x of it the rest{extra}")

    def link(self):
        try:
            ops = self.link_session(paced=True)
            for name, op in zip(("write", "read"), ops):
                letters = self.check_op(name, op)
                what = "write all 32 modes, read back" if name == "write" else "read all 32 modes"
                self.paced_row(what, "modgen + iupsim --pace --strict", name, op["line"], letters)
        except (BenchError, OSError) as e:
            self.failed("programmer link at 2400 baud", "modgen + iupsim --pace", str(e))
        try:
            ops = self.link_session(paced=False)
            for name, op in zip(("write", "read"), ops):
                letters = self.check_op(name, op)
                times = [ts for ts, _ in op["commands"]]
                per = (times[-1] - times[0]) / (len(times) - 1) / 1e6
                cpu = op["cpu_ns"] / len(times) / 1e6
                what = "write all 32 modes, read back" if name == "write" else "read all 32 modes"
                self.row(f"programmer link unpaced: {what}",
                         "modgen + iupsim --strict",
                         f"{per:.3f} ms per exchange", "<= 1 ms", per <= 1.0,
                         note=f"unpaced {name}: {len(letters)} exchanges; modgen's CPU "
                         f"{cpu:.3f} ms per exchange, the 2 s pause after the last one included")
        except (BenchError, OSError) as e:
            self.failed("programmer link unpaced", "modgen + iupsim", str(e))

    # --- codeplug: conversions and start-up ----------------------------------------
    def run_codeplug(self, *args):
        """One run of codeplug; its wall time in ns. Fails on a non-zero exit."""
        with open(os.devnull, "wb") as null:
            t0 = time.perf_counter_ns()
            pid = os.posix_spawn(self.codeplug, [self.codeplug, *args], os.environ,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                               (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
            _, status = os.waitpid(pid, 0)
            t1 = time.perf_counter_ns()
        if os.waitstatus_to_exitcode(status) != 0:
            raise BenchError(f"codeplug {' '.join(args)}: exit status {os.waitstatus_to_exitcode(status)}")
        return t1 - t0

    def modes_csv(self):
        """A CHIRP CSV file of 32 modes in the work folder; its path."""
        csv = os.path.join(self.work, "modes.csv")
        with open(csv, "w") as f:
            f.write("Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
                    "DtcsPolarity,Mode,TStep,Skip,Comment\r\n")
            for i in range(1, 33):
                f.write(f"{i},R{i},{146.01 + 0.03 * i:.6f},{'+-'[i % 2]},0.600000,TSQL,"
                        f"{(67.0, 100.0, 123.0)[i % 3]},{(67.0, 100.0, 123.0)[i % 3]},023,NN,FM,5.00,,"
                        f"\"tot={i % 32} scan=1-{i} type=nonprio\"\r\n")
        return csv

    def codeplug_part(self, runs=100):
        where = "codeplug, 32 modes"
        csv = self.modes_csv()
        raw = os.path.join(self.work, "modes.raw")
        try:
            self.run_codeplug("convert", csv, raw)
        except BenchError as e:
            self.failed("conversions per second", where, str(e))
            return
        exts = {"raw": ".raw", "hex": ".hex", "image": ".bin", "image-hex": ".ihx",
                "2bi": ".2bi", "csv": ".csv"}
        per_run = []
        for fmt, ext in exts.items():
            out = os.path.join(self.work, "out" + ext)
            back = os.path.join(self.work, "back.raw")
            try:
                times = []
                for _ in range(runs // 2):
                    times.append(self.run_codeplug("convert", raw, out, "--to", fmt))
                    times.append(self.run_codeplug("convert", out, back, "--from", fmt))
            except BenchError as e:
                self.failed("conversions per second", f"{where}: raw -> {fmt} -> raw", str(e))
                continue
            per_run += times
            rate = len(times) / (sum(times) / 1e9)
            self.row("conversions per second (whole runs)", f"{where}: raw -> {fmt} -> raw",
                     f"{rate:.0f} /s (median {statistics.median(times) / 1e6:.2f} ms)")
        try:
            shows = [self.run_codeplug("show", raw) for _ in range(runs)]
        except BenchError as e:
            self.failed("start-up of codeplug show", where, str(e))
            return
        ms = statistics.median(shows) / 1e6
        self.row("start-up of codeplug show, spawn to exit", f"{where} (median of {runs})",
                 f"{ms:.2f} ms (max {max(shows) / 1e6:.2f})", "< 5 ms", ms < 5)

    def web(self, page="build/web/syntorx.html", runs=11):
        where = "the page in headless chromium"
        if not os.path.exists(page):
            self.failed("page ready", where, f"{page} is missing (make web)")
            return
        kb = os.path.getsize(page) / 1024
        self.row("size of the one-file page", page, f"{kb:.0f} KB", "<= 300 KB", kb <= 300)
        plug = os.path.join(self.work, "web32.raw")
        try:
            self.run_codeplug("convert", self.modes_csv(), plug)
        except BenchError:
            plug = None
        args = ["node", "web/bench/page.js", str(runs)] + ([plug] if plug else [])
        r = subprocess.run(args, capture_output=True, text=True, timeout=300)
        if r.returncode != 0:
            self.failed("page ready", where, r.stderr.strip().splitlines()[-1:] or "node failed")
            return
        d = json.loads(r.stdout.strip().splitlines()[-1])
        ready = statistics.median(d["ready"])
        self.row("page ready (module compiled, grid drawn)", f"{where} (median of {runs})",
                 f"{ready:.0f} ms (max {max(d['ready']):.0f})", "<= 60 ms", ready <= 60)
        edits = d["edits"]
        p95 = statistics.quantiles(edits, n=20)[-1]
        self.row("one edit to the grid drawn again", f"{where}, {d['rows']} modes (95th percentile of {len(edits)})",
                 f"{p95:.1f} ms (median {statistics.median(edits):.1f}, max {max(edits):.1f})", "<= 4 ms", p95 <= 4)
        if plug:
            self.web_link(plug)

    def web_link(self, plug):
        """The page writes the 32 modes through Web Serial (the tests'
        stand-in, its port the line's host end) and reads them back."""
        what = "write all 32 modes, read back"
        where = "the page + iupsim --pace --strict"
        try:
            r = subprocess.run(["node", "web/bench/burn.js", self.iupsim, self.work, plug],
                               capture_output=True, text=True, timeout=300)
            if r.returncode != 0:
                raise BenchError((r.stderr.strip().splitlines() or ["node failed"])[-1])
            d = json.loads(r.stdout.strip().splitlines()[-1])
            if not d["ok"]:
                raise BenchError(f"the page's write did not go through: {d['summary']}")
            if d["letters"].count("P") != 32:
                raise BenchError(f"{d['letters'].count('P')} \"P\" commands, want 32")
            ev = [(int(t), k, n) for t, k, n in d["events"]]
            # No goal: each turn-round also crosses the tests' stand-in twice
            # (the page to node and back through puppeteer), which a
            # browser's own Web Serial does not.
            self.paced_row(what, where, "write (the page)", ev, d["letters"], goal=None,
                           extra="; each turn-round includes two hops through puppeteer between "
                           "the page and the line (the tests' Web Serial stand-in)")
        except (BenchError, OSError, subprocess.TimeoutExpired, ValueError) as e:
            self.failed(f"programmer link at 2400 baud, time / line-rate limit: {what}", where, str(e))

    def memory(self):
        for name in ("modgen", "plugedit", "iupsim"):
            if name in self.hwm:
                mb = self.hwm[name] / 1024
                self.row("peak memory (VmHWM)", name, f"{mb:.1f} MB", "< 10 MB", mb < 10)

    def close(self):
        for t in self.terms:
            try:
                t.stop()
            except OSError:
                pass


def compact(letters):
    """C V S V P P P ... as C V S V 32xP."""
    out = []
    for x in letters:
        if out and out[-1][0] == x:
            out[-1][1] += 1
        else:
            out.append([x, 1])
    return [f"{n}x{x}" if n > 1 else x for x, n in out]


def table(rows):
    head = ("measure", "where", "result", "goal", "met")
    cells = [head] + [(m, w, v, g, "" if ok is None else ("yes" if ok else "NO"))
                      for m, w, v, g, ok in rows]
    widths = [max(len(r[i]) for r in cells) for i in range(5)]
    out = []
    for i, r in enumerate(cells):
        out.append("| " + " | ".join(c.ljust(widths[j]) for j, c in enumerate(r)) + " |")
        if i == 0:
            out.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return "\n".join(out)


def machine():
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{cpu}, {os.cpu_count()} CPUs, Linux {platform.release()}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin-dir", default="build/release")
    ap.add_argument("--idle", type=float, default=10.0, help="seconds of idling (default 10)")
    ap.add_argument("--markdown", help="also write the table to this file")
    ap.add_argument("--keep", action="store_true", help="keep the work folder (logs, line record)")
    ap.add_argument("--only", action="append",
                    choices=("startup", "screens", "link", "codeplug", "windows", "web"),
                    help="run only these parts (may be given more than once)")
    ap.add_argument("--windows-dir", default="build/windows",
                    help="the Windows build, for modgen.exe's idle CPU under wine (part windows)")
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="bench.")
    started = time.monotonic()
    try:
        b = Bench(os.path.abspath(a.bin_dir), a.idle, work)
        try:
            for part in ("startup", "screens", "link", "codeplug"):
                if not a.only or part in a.only:
                    getattr(b, "codeplug_part" if part == "codeplug" else part)()
            # Only where a Windows build and wine are there, or when asked for.
            if (a.only and "windows" in a.only) or (
                    not a.only and shutil.which("wine") and
                    os.path.exists(os.path.join(a.windows_dir, "modgen", "modgen.exe"))):
                b.windows(a.windows_dir)
            # The page, where it is built and its test tools are installed.
            if (a.only and "web" in a.only) or (
                    not a.only and os.path.exists("build/web/syntorx.html") and
                    os.path.isdir("web/node_modules/puppeteer-core")):
                b.web()
            b.memory()
        finally:
            b.close()
    except BenchError as e:
        print(f"bench: {e}", file=sys.stderr)
        return 1
    finally:
        if a.keep:
            print(f"bench: work folder kept: {work}", file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)
    text = table(b.rows)
    if b.notes:
        text += "\n\n" + "\n".join(f"[{i}] {n}" for i, n in enumerate(b.notes, 1))
    note = (f"{time.strftime('%Y-%m-%d')}, {machine()}; binaries {a.bin_dir}; "
            f"{time.monotonic() - started:.0f} s")
    print(text)
    print()
    print(note)
    for f in b.failures:
        print(f"not measured: {f}", file=sys.stderr)
    if a.markdown:
        with open(a.markdown, "w") as f:
            f.write(text + "\n\n" + note + "\n")
    return 1 if b.failures else 0


if __name__ == "__main__":
    sys.exit(main())
