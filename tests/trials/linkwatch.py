"""A relay between agents and the server that counts what the agents send.

Agents connect to `LinkWatch.port` instead of the server's agent port; each link is
relayed both ways unchanged (4-byte big-endian length, then the text). From the agent's
side the relay reads the init command (team name and uniform number) and the time of
every beam, so a trial can tell how often each player was beamed and when.
"""
import re
import socket
import struct
import threading
import time

INIT_RE = re.compile(rb"\(init\s*\(unum\s+(\d+)\)\s*\(teamname\s+([^)\s]+)\)")


class Link:
    def __init__(self):
        self.team = None
        self.unum = None
        self.beams = []          # wall times (time.monotonic) of the beams this agent sent
        self.frames = 0


class LinkWatch:
    def __init__(self, server_port, host="127.0.0.1"):
        self.server = (host, server_port)
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.links = []
        self.lock = threading.Lock()
        self.closed = False
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while not self.closed:
            try:
                agent, _ = self.sock.accept()
            except OSError:
                return
            try:
                server = socket.create_connection(self.server, timeout=10)
                server.settimeout(None)
            except OSError:
                agent.close()
                continue
            link = Link()
            with self.lock:
                self.links.append(link)
            threading.Thread(target=self._pump, args=(agent, server, link), daemon=True).start()
            threading.Thread(target=self._pump, args=(server, agent, None), daemon=True).start()

    @staticmethod
    def _recv_exact(s, n):
        buf = b""
        while len(buf) < n:
            chunk = s.recv(n - len(buf))
            if not chunk:
                return None
            buf += chunk
        return buf

    def _pump(self, src, dst, link):
        try:
            while True:
                head = self._recv_exact(src, 4)
                if head is None:
                    break
                body = self._recv_exact(src, struct.unpack(">I", head)[0])
                if body is None:
                    break
                if link is not None:
                    link.frames += 1
                    if link.unum is None:
                        m = INIT_RE.search(body)
                        if m:
                            link.unum = int(m.group(1))
                            link.team = m.group(2).decode()
                    if b"(beam " in body:
                        link.beams.append(time.monotonic())
                dst.sendall(head + body)
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def link(self, team, unum):
        with self.lock:
            for l in self.links:
                if l.team == team and l.unum == unum:
                    return l
        return None

    def beams(self, team, unum, since=0.0):
        """The beams of that player sent at or after wall time `since` (time.monotonic)."""
        l = self.link(team, unum)
        return [t for t in (l.beams if l else []) if t >= since]

    def close(self):
        self.closed = True
        try:
            self.sock.close()
        except OSError:
            pass
