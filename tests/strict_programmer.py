#!/usr/bin/env python3
"""A strict EPROM programmer for the end-to-end tests, written from the
protocol's words alone (not from iupsim, not from modgen's link).

    strict_programmer.py LINK LOG CONTROL

Makes a pseudo-terminal, points the symbolic link LINK at it and plays the
programmer on it at 2400 baud: every packet starts with 20h, its count byte
says how many bytes follow, its checksum makes count, command, parameters
and checksum sum to 0 modulo 65536. It never drops a part of a packet,
however long the pause: a packet once begun is finished by the bytes that
come next. Each command is answered with a length byte; then the device
waits for the host's "A" packet and only then sends the response (status
byte, the command's letter, its data, two trailing bytes), one byte every
character time (4.17 ms).

LOG gets a line per command ("C", "P 0010") and a line starting with "!"
for each thing a strict programmer holds against the host:
  ! STRAY xx          a byte outside any packet where a packet must start
  ! CHECKSUM ...      a packet whose checksum is wrong (a half packet and a
                      whole one taken together look like this)
  ! SHAPE ...         a packet whose count does not fit its command
  ! OUT OF STEP ...   a command while the device waits for "A", or an "A"
                      with no length byte to acknowledge
  ! EARLY ...         a byte from the host while a response is going out

CONTROL is a FIFO of one-line requests:
  fault KIND LETTER [SKIP]   the (SKIP+1)th next command LETTER gets KIND:
      silent    no answer at all
      garbage   noise (A5 5A C3 3C) on the line before the length byte
      noise     the same with 05 first: it passes for a length byte
      short     half the response that the length byte announced
      long      a response four data bytes longer, and a length byte to match
      overlong  three bytes more than the length byte announced
      zero      length byte 0 and no response
      error     status 07h (system error) in place of the real status
      hangup    the line goes away (a fresh one is behind LINK afterwards)
  stuck ADDR BIT VALUE       EPROM bit BIT of byte ADDR (hex) always reads VALUE
  clear                      no stuck bits
  load PATH / dump PATH      the EPROM from / to a file (2048 bytes)
  state                      logs "STATE idle", "STATE await-ack" or
                             "STATE mid-packet N" (N bytes of a packet held)
Each request is answered in LOG with "OK request" once done.
"""
import os
import select
import sys
import termios
import time
import tty

CHAR_TIME = 10 / 2400
TYPES = [b"2732    ", b"2716    ", b"2816    "]
SHAPES = {ord("P"): 0x16, ord("R"): 0x07}
NOISE = {"garbage": bytes([0xA5, 0x5A, 0xC3, 0x3C]), "noise": bytes([0x05, 0x5A, 0xC3, 0x3C])}


def checksum_ok(pkt):
    return (sum(pkt[1:-2]) + pkt[-2] + (pkt[-1] << 8)) & 0xFFFF == 0


def trailer(body):
    c = (0x10000 - (sum(body) & 0xFFFF)) & 0xFFFF
    return bytes([c & 0xFF, c >> 8])


class Line:
    """A pseudo-terminal behind LINK; our own hold on its far end keeps the
    line up while the host has it closed between operations."""

    def __init__(self, link):
        self.link = link
        self.open()

    def open(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        tmp = self.link + ".new"
        if os.path.lexists(tmp):
            os.unlink(tmp)
        os.symlink(os.ttyname(self.slave), tmp)
        os.rename(tmp, self.link)

    def hang_up(self):
        os.close(self.master)
        os.close(self.slave)
        self.open()


class Programmer:
    def __init__(self, line, log):
        self.line = line
        self.log = log
        self.packet = bytearray()
        self.state = "idle"
        self.response = b""
        self.response_fault = None
        self.type_index = 0
        self.eprom = bytearray(b"\xff" * 2048)
        self.stuck = {}
        self.faults = []  # [kind, letter, skip]

    def note(self, text):
        self.log.write(text + "\n")
        self.log.flush()

    # ---- bytes to the host, one character time apart ---------------------
    def send(self, data, answer):
        """Sends DATA; with ANSWER set, a host byte before the last one has
        gone is early: nothing may come while a response is on the line."""
        for i, b in enumerate(data):
            os.write(self.line.master, bytes([b]))
            if i + 1 < len(data):
                self.pause(CHAR_TIME, answer)

    def pause(self, secs, answer):
        end = time.monotonic() + secs
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            r, _, _ = select.select([self.line.master], [], [], left)
            if r:
                got = self.read_host()
                if got and answer:
                    self.note("! EARLY %s while a response was going out" % got.hex(" "))
                self.held += got

    def read_host(self):
        try:
            return os.read(self.line.master, 256)
        except OSError:
            return b""

    # ---- packets from the host -------------------------------------------
    def take(self, data):
        for b in data:
            if not self.packet and b != 0x20:
                self.note("! STRAY %02x" % b)
                continue
            self.packet.append(b)
            if len(self.packet) >= 2 and len(self.packet) == 2 + self.packet[1]:
                pkt, self.packet = bytes(self.packet), bytearray()
                self.packet_in(pkt)

    def packet_in(self, pkt):
        if not checksum_ok(pkt) or len(pkt) < 5:
            self.note("! CHECKSUM %s" % pkt.hex(" "))
            self.answer(pkt[2] if len(pkt) > 2 else 0, 0x02, b"")
            return
        letter = pkt[2]
        if letter == ord("A"):
            if self.state != "await-ack":
                self.note("! OUT OF STEP: A with no length byte to acknowledge")
                return
            self.state = "idle"
            self.send_response()
            return
        if self.state == "await-ack":
            self.note("! OUT OF STEP: %c while the device waits for A" % letter)
            self.state = "idle"
        if len(pkt) - 2 != SHAPES.get(letter, 3):
            self.note("! SHAPE %s" % pkt.hex(" "))
            self.answer(letter, 0x08, b"")
            return
        self.command(letter, pkt[3:-2])

    def fault_for(self, letter):
        for f in self.faults:
            if f[1] == letter:
                if f[2] > 0:
                    f[2] -= 1
                    return None
                self.faults.remove(f)
                return f[0]
        return None

    def command(self, letter, params):
        name = chr(letter)
        addr = None
        if len(params) >= 3:
            addr = params[0] | params[1] << 8 | params[2] << 16
            name += " %04X" % addr
        self.note(name)
        fault = self.fault_for(chr(letter))
        if fault:
            self.note("FAULT %s %c" % (fault, letter))
        if fault == "silent":
            return
        if fault == "hangup":
            self.line.hang_up()
            self.packet = bytearray()
            self.state = "idle"
            return
        status, data = self.execute(letter, addr, params)
        if fault == "error":
            status = 0x07
        self.answer(letter, status, data, fault)

    def execute(self, letter, addr, params):
        c = chr(letter)
        if c == "C" or c == "F":
            return 0x00, b""
        if c == "V":
            return 0x00, TYPES[self.type_index] + b"\x00\x00\x00\x00"
        if c == "S":
            self.type_index = (self.type_index + 1) % len(TYPES)
            return 0x00, b""
        if c == "B":
            return (0x00 if all(b == 0xFF for b in self.eprom) else 0x05), b""
        if c == "P":
            if addr + 16 > len(self.eprom):
                return 0x0C, b""
            self.eprom[addr:addr + 16] = params[3:19]
            return 0x00, b""
        if c == "R":
            n = params[3]
            if addr + n > len(self.eprom):
                return 0x0C, b""
            return 0x00, bytes(self.read_byte(a) for a in range(addr, addr + n))
        return 0x09, b""

    def read_byte(self, a):
        b = self.eprom[a]
        for bit, value in self.stuck.get(a, {}).items():
            b = b | (1 << bit) if value else b & ~(1 << bit)
        return b

    def answer(self, letter, status, data, fault=None):
        if fault == "long":
            data += b"\x11\x22\x33\x44"
        body = bytes([status, letter]) + data
        resp = body + trailer(body)
        length = len(resp)
        if fault == "short":
            resp = resp[:len(resp) // 2]
        elif fault == "overlong":
            resp += b"\x55\xAA\x55"
        elif fault == "zero":
            length, resp = 0, b""
        if fault in NOISE:
            self.send(NOISE[fault], False)
            self.pause(CHAR_TIME, False)
        os.write(self.line.master, bytes([length]))
        self.response = resp
        self.state = "await-ack"

    def send_response(self):
        resp, self.response = self.response, b""
        # The first byte follows the acknowledge by a character time.
        self.pause(CHAR_TIME, True)
        self.send(resp, True)

    # ---- requests from the test ------------------------------------------
    def request(self, text):
        w = text.split()
        if not w:
            return
        if w[0] == "fault":
            self.faults.append([w[1], w[2], int(w[3]) if len(w) > 3 else 0])
        elif w[0] == "stuck":
            self.stuck.setdefault(int(w[1], 16), {})[int(w[2])] = int(w[3])
        elif w[0] == "clear":
            self.stuck = {}
        elif w[0] == "load":
            with open(w[1], "rb") as f:
                data = f.read(2048)
            self.eprom[:len(data)] = data
        elif w[0] == "dump":
            with open(w[1] + ".tmp", "wb") as f:
                f.write(self.eprom)
            os.rename(w[1] + ".tmp", w[1])
        elif w[0] == "state":
            if self.packet:
                self.note("STATE mid-packet %d" % len(self.packet))
            else:
                self.note("STATE " + self.state)
        self.note("OK " + text)


def main():
    link, log_path, control = sys.argv[1:4]
    if not os.path.exists(control):
        os.mkfifo(control)
    ctl = os.open(control, os.O_RDWR | os.O_NONBLOCK)
    with open(log_path, "a") as log:
        p = Programmer(Line(link), log)
        pending = b""
        while True:
            p.held = b""
            r, _, _ = select.select([p.line.master, ctl], [], [])
            if ctl in r:
                pending += os.read(ctl, 4096)
                while b"\n" in pending:
                    one, pending = pending.split(b"\n", 1)
                    p.request(one.decode())
            if p.line.master in r:
                p.take(p.read_host())
            # Bytes that came while the device was sending are the host's too.
            while p.held:
                held, p.held = p.held, b""
                p.take(held)


if __name__ == "__main__":
    main()
