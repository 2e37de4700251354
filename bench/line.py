#!/usr/bin/env python3
"""A serial line between a host and a device, both on pseudo-terminals.

    line.py --host LINK --device PATH [--baud 2400] --events FILE

Creates a pseudo-terminal whose slave end is linked at LINK (the host, e.g.
modgen with PC_COM1=LINK, opens it as its serial port) and passes bytes to and
from the device's port at PATH (iupsim's --link). A pseudo-terminal has no line
rate, so this plays the line: in each direction a byte reaches the other end
one byte time (10 bits, 8N1, at --baud) after it was sent, and not before the
byte ahead of it. A device that paces its own answers (iupsim --pace) is thus
seen as a real one would be: each byte at the end of its frame. With --baud 0
bytes pass at once.

Every byte passed is recorded with its time (CLOCK_MONOTONIC, ns) and its
direction; at SIGTERM or SIGINT the record goes to FILE, one line per burst:
"T_NS DIR COUNT" with DIR "h" (host to device) or "d" (device to host).
"""
import argparse
import os
import select
import signal
import sys
import termios
import time
import tty


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", required=True)
    ap.add_argument("--device", required=True)
    ap.add_argument("--baud", type=int, default=2400)
    ap.add_argument("--events", required=True)
    a = ap.parse_args()

    hm, hs = os.openpty()
    tty.setraw(hs)
    os.set_blocking(hm, False)
    try:
        os.unlink(a.host)
    except FileNotFoundError:
        pass
    os.symlink(os.ttyname(hs), a.host)
    dev = os.open(a.device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    tty.setraw(dev)
    termios.tcflush(dev, termios.TCIOFLUSH)

    # Each direction is a line of its own (full duplex): a byte reaches the
    # other end one byte time after it was sent, and not before the byte
    # ahead of it has. The times are the ideal ones, so that a late wake-up
    # does not stretch the line.
    byte_ns = 10 * 1_000_000_000 // a.baud if a.baud > 0 else 0
    events = []
    lines = {"h": [dev, [], 0], "d": [hm, [], 0]}  # out fd, [(due_ns, byte)], last due
    stop = []
    wake_r, wake_w = os.pipe()
    os.set_blocking(wake_w, False)
    signal.set_wakeup_fd(wake_w)
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))

    def take(fd, direction, now):
        try:
            d = os.read(fd, 4096)
        except (BlockingIOError, InterruptedError):
            return True
        except OSError:
            return direction == "h"  # the host's end stays open through our slave
        if not d:
            return direction == "h"
        line = lines[direction]
        for b in d:
            line[2] = max(now, line[2]) + byte_ns
            line[1].append((line[2], b))
        return True

    while not stop:
        now = time.monotonic_ns()
        timeout = None
        for line in lines.values():
            if line[1]:
                t = max(0, line[1][0][0] - now) / 1e9
                timeout = t if timeout is None else min(timeout, t)
        try:
            r, _, _ = select.select([hm, dev, wake_r], [], [], timeout)
        except InterruptedError:
            continue
        now = time.monotonic_ns()
        if dev in r and not take(dev, "d", now):
            break
        if hm in r:
            take(hm, "h", now)
        now = time.monotonic_ns()
        for direction, line in lines.items():
            q = line[1]
            n = 0
            while n < len(q) and q[n][0] <= now:
                n += 1
            if n:
                try:
                    w = os.write(line[0], bytes(b for _, b in q[:n]))
                except BlockingIOError:
                    continue
                del q[:w]
                events.append((now, direction, w))

    with open(a.events, "w") as f:
        for t, d, n in events:
            f.write(f"{t} {d} {n}\n")
    try:
        os.unlink(a.host)
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
