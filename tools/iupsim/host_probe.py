#!/usr/bin/env python3
"""A tiny programmer host for the end-to-end tests of iupsim.

    host_probe.py [--timeout S] [--quiet S] [--extras] [--exclusive] PATH STEP...

Opens PATH raw at 2400 baud and runs the steps in order, one output line each:
  C V S B F          a simple command, its acknowledge and the response:
                     "C 04 | 00 43 BD FF"
  P:ADDR:BYTE        program 16 copies of BYTE (hex) at ADDR (hex)
  R:ADDR[:N]         read N bytes (default 16) at ADDR
  raw:HEX[:N]        send the bytes, wait for N (default 0) to arrive, print
                     them and all that follows until a quiet pause
  wait:SECONDS       pause
An answer may take --timeout seconds (default 10) to begin; once begun, a
pause of --quiet seconds (default 1) ends it. An unanswered step prints
"timeout", a line that went away prints "gone". With --extras, bytes that
follow a response before a quiet pause are shown after "+".
The time of each exchange in milliseconds goes to stderr ("C 21 ms").
"""
import fcntl
import os
import select
import sys
import termios
import time

ACK = bytes([0x20, 0x03, 0x41, 0xBC, 0xFF])


class Gone(Exception):
    pass


def packet(body):
    count = len(body) + 2
    s = (count + sum(body)) & 0xFFFF
    c = (0x10000 - s) & 0xFFFF
    return bytes([0x20, count]) + bytes(body) + bytes([c & 0xFF, c >> 8])


def open_line(path, exclusive):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    if exclusive:
        fcntl.ioctl(fd, termios.TIOCEXCL)
    a = termios.tcgetattr(fd)
    a[0] &= ~(termios.IGNBRK | termios.BRKINT | termios.PARMRK | termios.ISTRIP | termios.INLCR |
              termios.IGNCR | termios.ICRNL | termios.IXON | termios.IXOFF)
    a[1] &= ~termios.OPOST
    a[2] &= ~(termios.CSIZE | termios.PARENB | termios.CRTSCTS)
    a[2] |= termios.CS8 | termios.CLOCAL | termios.CREAD
    a[3] &= ~(termios.ECHO | termios.ECHONL | termios.ICANON | termios.ISIG | termios.IEXTEN)
    a[4] = a[5] = termios.B2400
    termios.tcsetattr(fd, termios.TCSANOW, a)
    termios.tcflush(fd, termios.TCIFLUSH)
    return fd


def read_some(fd, want, timeout, quiet=None):
    """Up to `want` bytes, waiting at most `timeout` seconds in all, and once
    some have come no longer than `quiet` seconds for the next."""
    got = b""
    end = time.monotonic() + timeout
    while len(got) < want:
        left = end - time.monotonic()
        if got and quiet is not None:
            left = min(left, quiet)
        if left <= 0:
            break
        r, _, _ = select.select([fd], [], [], left)
        if not r:
            break
        try:
            chunk = os.read(fd, want - len(got))
        except OSError:
            raise Gone()
        if not chunk:
            raise Gone()
        got += chunk
    return got


def write_all(fd, data):
    try:
        os.write(fd, data)
    except OSError:
        raise Gone()


def hexs(b):
    return " ".join("%02X" % x for x in b)


def step_packet(step):
    parts = step.split(":")
    if parts[0] in ("A", "B", "C", "F", "S", "V"):
        return packet([ord(parts[0])])
    addr = int(parts[1], 16)
    a = [addr & 0xFF, (addr >> 8) & 0xFF, (addr >> 16) & 0xFF]
    if parts[0] == "P":
        data = bytes.fromhex(parts[2])
        if len(data) == 1:
            data = data * 16
        return packet([0x50] + a + list(data))
    if parts[0] == "R":
        n = int(parts[2]) if len(parts) > 2 else 16
        return packet([0x52] + a + [n])
    raise SystemExit("unknown step " + step)


def run(fd, step, timeout, quiet, extras):
    if step.startswith("wait:"):
        time.sleep(float(step[5:]))
        return None
    if step.startswith("raw:"):
        parts = step.split(":")
        write_all(fd, bytes.fromhex(parts[1]))
        want = int(parts[2]) if len(parts) > 2 else 0
        got = read_some(fd, want, timeout)
        got += read_some(fd, 1 << 16, quiet, quiet)
        return "raw | " + hexs(got)
    name = step.split(":")[0]
    t0 = time.monotonic()
    write_all(fd, step_packet(step))
    first = read_some(fd, 1, timeout)
    if not first:
        return name + " timeout"
    n = first[0] - 256 if first[0] >= 128 else first[0]
    if n <= 0:
        return name + " %02X" % first[0]
    write_all(fd, ACK)
    resp = read_some(fd, n, timeout, quiet)
    sys.stderr.write("%s %d ms\n" % (name, (time.monotonic() - t0) * 1000))
    line = "%s %02X | %s" % (name, first[0], hexs(resp))
    if len(resp) < n:
        line += " timeout"
    if extras:
        more = read_some(fd, 1 << 16, quiet, quiet)
        if more:
            line += " + " + hexs(more)
    return line


def main(argv):
    timeout, quiet, extras, exclusive = 10.0, 1.0, False, False
    while argv and argv[0].startswith("--"):
        opt = argv.pop(0)
        if opt == "--timeout":
            timeout = float(argv.pop(0))
        elif opt == "--quiet":
            quiet = float(argv.pop(0))
        elif opt == "--extras":
            extras = True
        elif opt == "--exclusive":
            exclusive = True
        else:
            raise SystemExit("unknown option " + opt)
    path, steps = argv[0], argv[1:]
    try:
        fd = open_line(path, exclusive)
    except OSError as e:
        print("open failed: " + e.strerror)
        return 1
    for step in steps:
        try:
            line = run(fd, step, timeout, quiet, extras)
        except Gone:
            print(step.split(":")[0] + " gone")
            break
        if line is not None:
            print(line, flush=True)
    os.close(fd)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
