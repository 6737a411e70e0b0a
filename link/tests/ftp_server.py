"""Anonymous FTP server for the link tests: serves ROOT (writable) on 127.0.0.1, prints
its port on the first line and writes the number of open sessions to ROOT/../sessions."""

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


class Handler(FTPHandler):
    def on_connect(self):
        note(+1)

    def on_disconnect(self):
        note(-1)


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
