"""A user-space file system holding one empty folder, "lists", for tests that need a folder
on a file system that stops answering: the test stops this server (SIGSTOP) and every look-up
that reaches it waits. Nothing is cached by the kernel, so each look-up reaches it.

    stoppable_mount.py MOUNT_POINT [--stop-on-listing]

With --stop-on-listing the server stops itself when "lists" is first listed, as a share that
goes away in the middle of a scan: the folder answers until then.

Prints "mounted PID" (the server's process id) once the mount answers. A guard process of
its own reads standard input: when the test closes it (or ends in any way), the guard forces
the mount off, which ends every waiting look-up with an error, then resumes and ends the
server. So no mount is left stuck, whatever became of the test.
"""

import ctypes
import errno
import os
import signal
import stat
import sys
import time

sys.path.insert(0, "/usr/lib/python3/dist-packages")  # the Debian package's module
from fusepy import FUSE, FuseOSError, Operations  # noqa: E402

MNT_FORCE = 1
MNT_DETACH = 2


def unmount(point):
    libc = ctypes.CDLL(None, use_errno=True)
    # Forcing aborts the connection, so look-ups waiting on a stopped server return; a mount
    # still in use then goes lazily.
    if libc.umount2(point.encode(), MNT_FORCE) != 0:
        libc.umount2(point.encode(), MNT_DETACH)


def guard(point, server):
    try:
        while os.read(0, 4096):
            pass
    except OSError:
        pass
    unmount(point)
    for sig in (signal.SIGCONT, signal.SIGTERM):
        try:
            os.kill(server, sig)
        except ProcessLookupError:
            break
    os._exit(0)


class OneFolder(Operations):
    def __init__(self, stop_on_listing):
        self.made = time.time()
        self.stop_on_listing = stop_on_listing

    def init(self, path):
        sys.stdout.write(f"mounted {os.getpid()}\n")
        sys.stdout.flush()

    def getattr(self, path, fh=None):
        if path in ("/", "/lists"):
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_uid=os.getuid(), st_gid=os.getgid(),
                        st_ctime=self.made, st_mtime=self.made, st_atime=self.made)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        if path == "/lists" and self.stop_on_listing:
            self.stop_on_listing = False
            os.kill(os.getpid(), signal.SIGSTOP)
        return [".", "..", "lists"] if path == "/" else [".", ".."]


def main():
    point = sys.argv[1]
    server = os.getpid()
    if os.fork() == 0:
        guard(point, server)
    os.close(0)
    FUSE(OneFolder("--stop-on-listing" in sys.argv[2:]), point, foreground=True, nothreads=True, attr_timeout=0, entry_timeout=0,
         negative_timeout=0)


if __name__ == "__main__":
    main()
