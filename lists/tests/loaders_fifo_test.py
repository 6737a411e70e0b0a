"""The list loaders given a FIFO in place of a list file: with no writer a reader would wait
for ever, and with one the stream's bytes would set counts no file size bounds. Each load
runs in a child process of its own, so a loader that hangs fails the test instead of it.
The child times the load itself: starting Python and the sanitized library takes what a
busy machine makes of it, and only the load has a limit."""

import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

CHILD = r"""
import ctypes, os, sys, threading
sys.path.insert(0, sys.argv[1])
import dorvane_lib
lib = dorvane_lib.load()
fn, path = sys.argv[2], ctypes.c_char_p(os.fsencode(sys.argv[3]))

def hung():
    sys.stdout.write("hung\n")
    sys.stdout.flush()
    os._exit(3)

# A load reads thirty bytes at most: seconds more mean it waits for what never comes.
timer = threading.Timer(float(sys.argv[4]), hung)
timer.daemon = True
timer.start()
if fn == "AntCorrLoadFile":
    said = lib.AntCorrLoadFile(ctypes.byref(path))
else:
    err = ctypes.c_int16(-99)
    getattr(lib, fn)(ctypes.byref(err), ctypes.byref(path))
    said = err.value
timer.cancel()
print(said)
"""

# The limit of one load, timed by the child from the moment its library is loaded.
LOAD_SECONDS = 20

# (loader, its code for a file that cannot be opened)
LOADERS = [
    ("MemoryListLoadFile", 54),
    ("SuppressListLoadFile", 54),
    ("AntennaListLoadFile", 54),
    ("KfactorTableLoadFile", 54),
    ("AntCorrLoadFile", 7),
]

# Thirty bytes whose counts claim far more than any stream of that size could hold.
STREAM = b"\xff" * 30


class FifoLoadTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="dorvane-fifo-")
        self.fifo = os.path.join(self.tmp, "list.memlst")
        os.mkfifo(self.fifo)

    def tearDown(self):
        os.unlink(self.fifo)
        os.rmdir(self.tmp)

    def feed(self, stop):
        # A writer that waits for a reader to open the FIFO, then sends the stream.
        while not stop.is_set():
            try:
                fd = os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:
                time.sleep(0.01)
                continue
            try:
                os.write(fd, STREAM)
            except OSError:
                pass
            os.close(fd)

    def load(self, fn):
        # No limit here: the child ends itself when the load hangs, and only then says "hung".
        out = subprocess.run([sys.executable, "-c", CHILD, HERE, fn, self.fifo, str(LOAD_SECONDS)],
                             capture_output=True, text=True)
        said = out.stdout.strip()
        if said == "hung":
            return "hung"
        return int(said) if out.returncode == 0 and said else out.stderr[-500:]

    def test_fifo_is_no_list_file(self):
        for writer in (False, True):
            for fn, refused in LOADERS:
                stop = threading.Event()
                feeder = threading.Thread(target=self.feed, args=(stop,), daemon=True)
                if writer:
                    feeder.start()
                try:
                    self.assertEqual(self.load(fn), refused, (fn, writer))
                finally:
                    stop.set()
                    if writer:
                        feeder.join()


if __name__ == "__main__":
    unittest.main(verbosity=2)
