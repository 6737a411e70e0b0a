"""A user-space file system that passes every call through to a folder, as a shared folder's or
a home's daemon would, and answers a file's generation request by writing the whole buffer the
request is sized for (a long): the generation in its first 32 bits, ones in the rest. A caller
whose buffer is smaller has the rest written over whatever lies beyond it.

    generation_volume.py SOURCE MOUNT_POINT

Prints "mounted" once the mount answers. A guard process of its own reads standard input:
when the test closes it (or ends in any way, a crash among them), the guard takes the mount
off and ends the server, so that no mount is left behind.
"""

import ctypes
import errno
import os
import signal
import struct
import sys

sys.path.insert(0, "/usr/lib/python3/dist-packages")  # the Debian package's module
from fusepy import FUSE, FuseOSError, Operations  # noqa: E402

FS_IOC_GETVERSION = 0x80087601  # _IOR('v', 1, long)
GENERATION = 0x1234ABCD
IOC_SIZE_SHIFT, IOC_SIZE_MASK = 16, 0x3FFF
MNT_DETACH = 2


def guard(point, server):
    try:
        while os.read(0, 4096):
            pass
    except OSError:
        pass
    ctypes.CDLL(None, use_errno=True).umount2(point.encode(), MNT_DETACH)
    try:
        os.kill(server, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os._exit(0)


class PassThrough(Operations):
    def __init__(self, source):
        self.source = os.path.realpath(source)

    def _full(self, path):
        return self.source + path

    def init(self, path):
        sys.stdout.write("mounted\n")
        sys.stdout.flush()

    def access(self, path, mode):
        if not os.access(self._full(path), mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.lstat(self._full(path)) if fh is None else os.fstat(fh)
        keys = ("st_mode", "st_ino", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime", "st_ctime")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._full(path))

    def readlink(self, path):
        return os.readlink(self._full(path))

    def mknod(self, path, mode, dev):
        os.mknod(self._full(path), mode, dev)

    def mkdir(self, path, mode):
        os.mkdir(self._full(path), mode)

    def rmdir(self, path):
        os.rmdir(self._full(path))

    def unlink(self, path):
        os.unlink(self._full(path))

    def symlink(self, name, target):
        os.symlink(target, self._full(name))

    def link(self, name, target):
        os.link(self._full(target), self._full(name))

    def rename(self, old, new):
        os.rename(self._full(old), self._full(new))

    def chmod(self, path, mode):
        os.chmod(self._full(path), mode)

    def chown(self, path, uid, gid):
        os.lchown(self._full(path), uid, gid)

    def truncate(self, path, length, fh=None):
        if fh is None:
            os.truncate(self._full(path), length)
        else:
            os.ftruncate(fh, length)

    def utimens(self, path, times=None):
        os.utime(self._full(path), times=times, follow_symlinks=False)

    def statfs(self, path):
        st = os.statvfs(self._full(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag", "f_frsize",
                "f_namemax")
        return {key: getattr(st, key) for key in keys}

    def open(self, path, flags):
        return os.open(self._full(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._full(path), os.O_RDWR | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def flush(self, path, fh):
        pass

    def fsync(self, path, datasync, fh):
        if datasync:
            os.fdatasync(fh)
        else:
            os.fsync(fh)

    def release(self, path, fh):
        os.close(fh)

    def ioctl(self, path, cmd, arg, fh, flags, data):
        if cmd & 0xFFFFFFFF != FS_IOC_GETVERSION or not data:
            raise FuseOSError(errno.ENOTTY)
        size = (FS_IOC_GETVERSION >> IOC_SIZE_SHIFT) & IOC_SIZE_MASK
        whole = struct.pack("=I", GENERATION) + b"\xff" * (size - 4)
        ctypes.memmove(data, whole, size)
        return 0


def main():
    source, point = sys.argv[1], sys.argv[2]
    server = os.getpid()
    if os.fork() == 0:
        guard(point, server)
    os.close(0)
    FUSE(PassThrough(source), point, foreground=True, nothreads=True, use_ino=True, attr_timeout=0,
         entry_timeout=0, negative_timeout=0)


if __name__ == "__main__":
    main()
