#!/usr/bin/env python3
"""Test-only player: a robot that stands and scans with its head.

Connects to the server's agent port, sends the Nao scene and init, beams to a spot,
then answers every message with neck and head speeds, (he1 P)(he2 T), in rad/s: each a
sine of the simulation time whose angle swings about 0 (pan about +-80 degrees every
6 s, tilt about +-35 degrees every 8 s), with a small pull towards that angle so that
the measured joints do not drift. Every other joint gets no command and stays at 0.
Every received message is written to the log, one per line, as the agent's -o does.
Ends with status 0 when the server closes the connection.

    scan_player.py --port P --team T --unum N --log PATH [--beam X Y ROT]
"""
import argparse
import math
import re
import socket
import struct
import sys

PAN_SPEED, PAN_PERIOD = 1.4, 6.0     # rad/s, s: pan amplitude 1.4 * 6 / (2 pi) rad (about 77 degrees)
TILT_SPEED, TILT_PERIOD = 0.45, 8.0  # rad/s, s: tilt amplitude about 33 degrees
PULL = 4.0                            # 1/s: speed added per radian off the planned angle

NOW = re.compile(r"\(time \(now ([-0-9.eE+]+)\)\)")
ANGLE = re.compile(r"\(HJ \(n (hj1|hj2)\) \(ax ([-0-9.eE+]+)\)\)")


def send(sock, text):
    data = text.encode("ascii")
    sock.sendall(struct.pack(">I", len(data)) + data)


def receive(sock, buf):
    """One message (bytes), or None when the connection closed."""
    while True:
        if len(buf) >= 4:
            n = struct.unpack(">I", bytes(buf[:4]))[0]
            if len(buf) >= 4 + n:
                msg = bytes(buf[4:4 + n])
                del buf[:4 + n]
                return msg
        try:
            chunk = sock.recv(65536)
        except OSError:  # reset when the server stops
            return None
        if not chunk:
            return None
        buf.extend(chunk)


def planned(t, speed, period):
    """The planned angle (rad) and speed (rad/s) at time t of a swing starting at 0."""
    w = 2 * math.pi / period
    return speed / w * math.sin(w * t), speed * math.cos(w * t)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--team", default="Tarvik")
    ap.add_argument("--unum", type=int, default=1)
    ap.add_argument("--log", required=True)
    ap.add_argument("--beam", type=float, nargs=3, default=None, metavar=("X", "Y", "ROT"))
    args = ap.parse_args()

    sock = socket.create_connection((args.host, args.port), timeout=60)
    buf = bytearray()
    send(sock, "(scene rsg/agent/nao/nao.rsg)")
    count = 0
    t0 = None
    with open(args.log, "wb") as log:
        while True:
            msg = receive(sock, buf)
            if msg is None:
                break
            log.write(msg.replace(b"\n", b" ") + b"\n")
            log.flush()
            count += 1
            text = msg.decode("ascii", "replace")
            if count == 1:
                send(sock, "(init (unum %d)(teamname %s))" % (args.unum, args.team))
                continue
            reply = ""
            if count == 2 and args.beam:
                reply += "(beam %.3f %.3f %.3f)" % tuple(args.beam)
            m = NOW.search(text)
            now = float(m.group(1)) if m else 0.0
            if t0 is None:
                t0 = now
            angles = {k: math.radians(float(v)) for k, v in ANGLE.findall(text)}
            t = now - t0
            pan, pan_speed = planned(t, PAN_SPEED, PAN_PERIOD)
            tilt, tilt_speed = planned(t, TILT_SPEED, TILT_PERIOD)
            pan_speed += PULL * (pan - angles.get("hj1", pan))
            tilt_speed += PULL * (tilt - angles.get("hj2", tilt))
            reply += "(he1 %.4f)(he2 %.4f)" % (pan_speed, tilt_speed)
            try:
                send(sock, reply)
            except OSError:
                break
    sock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
