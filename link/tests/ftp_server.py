"""Anonymous FTP server for the link tests: serves ROOT (writable) on 127.0.0.1, prints
its port on the first line and writes the number of open sessions to ROOT/../sessions.

An optional second argument makes it hostile:
  endless-list   every listing goes on for ever
  endless-file   every download goes on for ever, without a size announced
  stalled-file   every download opens its data connection and then sends nothing"""

import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root = sys.argv[1]
counter = os.path.join(os.path.dirname(os.path.abspath(root)), "sessions")
open_sessions = [0]


def note(delta):
    open_sessions[0] += delta
    with open(counter, "w") as f:
        f.write(str(open_sessions[0]))


mode = sys.argv[2] if len(sys.argv) > 2 else ""


class Endless:
    """A producer that never runs dry."""

    def __init__(self, piece):
        self.piece = piece

    def more(self):
        return self.piece


class Handler(FTPHandler):
    def on_connect(self):
        note(+1)

    def on_disconnect(self):
        note(-1)

    def _endless_listing(self, path, cmd):
        if mode != "endless-list":
            return getattr(FTPHandler, "ftp_" + cmd)(self, path)
        line = b"type=file;size=1;modify=20200101000000; f.KFCTAB\r\n" if cmd == "MLSD" else \
            b"-rw-r--r-- 1 owner group 1 Jan 01 2020 f.KFCTAB\r\n"
        self.push_dtp_data(Endless(line * 1000), isproducer=True, cmd=cmd)
        return path

    def ftp_MLSD(self, path):
        return self._endless_listing(path, "MLSD")

    def ftp_LIST(self, path):
        return self._endless_listing(path, "LIST")

    def ftp_SIZE(self, path):
        if mode == "endless-file":
            self.respond("502 Command not implemented.")
            return None
        return FTPHandler.ftp_SIZE(self, path)

    def ftp_RETR(self, file):
        if mode == "endless-file":
            self.push_dtp_data(Endless(b"\xa5" * 65536), isproducer=True, cmd="RETR")
            return file
        if mode == "stalled-file":
            self.respond("150 File status okay. About to open data connection.")
            return file
        return FTPHandler.ftp_RETR(self, file)


auth = DummyAuthorizer()
auth.add_anonymous(root, perm="elradfmwMT")
Handler.authorizer = auth
Handler.timeout = 60
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
logging.disable(logging.CRITICAL)
parent = os.getppid()
while os.getppid() == parent:
    server.serve_forever(timeout=0.2, blocking=False)
