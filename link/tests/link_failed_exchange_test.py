"""Exchanges that go wrong half-way: answers that come too late, answers that are no number,
a device that never ends its greeting, and an upload whose file changes while it is sent.
Whatever happens, the link reports 1 and leaves no answer behind for the next command."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from ombrix_ctypes import SimInstrument, Status, catalog, connect, lib, take_bstr, txt

ERROR_QUERY = b";*WAI;:SYST:ERR:CODE?\n"


class LinePeer:
    """A scripted peer on 127.0.0.1: answer(line) gives the bytes sent back for each line
    received (None: nothing); greeting (bytes, or a function of the connection) comes first.
    When pause_at is seen in what came in, the peer stops reading once: for pause seconds,
    or while it runs pause when that is a function."""

    def __init__(self, answer, greeting=b"", pause_at=None, pause=0.0):
        self.answer = answer
        self.greeting = greeting
        self.pause_at = pause_at
        self.pause = pause
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            threading.Thread(target=self._talk, args=(conn,), daemon=True).start()

    def _talk(self, conn):
        line = bytearray()
        paused = False
        try:
            if callable(self.greeting):
                self.greeting(conn)
            elif self.greeting:
                conn.sendall(self.greeting)
            while True:
                data = conn.recv(1 << 20)
                if not data:
                    return
                if self.pause_at and not paused and self.pause_at in bytes(line[:64]) + data[:64]:
                    paused = True
                    if callable(self.pause):
                        self.pause()
                    else:
                        time.sleep(self.pause)
                start = 0
                while True:
                    end = data.find(b"\n", start)
                    if end < 0:
                        # Only the head and tail of a long line matter to the answers.
                        line += data[start:]
                        if len(line) > 4096:
                            del line[64:len(line) - 64]
                        break
                    line += data[start:end]
                    reply = self.answer(bytes(line))
                    line = bytearray()
                    if reply is not None:
                        conn.sendall(reply)
                    start = end + 1
        except OSError:
            pass
        finally:
            conn.close()

    def close(self):
        self.server.close()


# Wide enough that a loaded test machine answers in time; the late answer comes well after it.
LINK_TIMEOUT_MS = 3000
LATE_SECONDS = 5


class LateAnswerTest(unittest.TestCase):
    """An answer that misses its time-out drops the link; after a new connection the next
    answers belong to their own commands again."""

    def setUp(self):
        self.sim = SimInstrument().start()
        self.tmp = tempfile.mkdtemp(prefix="ombrix-late-")
        self.assertEqual(connect(self.sim.port, timeout=LINK_TIMEOUT_MS)[0], 0)

    def tearDown(self):
        lib.scpiDisconnect()
        self.sim.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_late_answers_leave_status_1_and_a_dropped_link(self):
        self.sim.put_list("memory", "M.MEMLST", b"12345")
        upload = os.path.join(self.tmp, "up.memlst")
        with open(upload, "wb") as f:
            f.write(b"abc")

        def delete():
            st = Status()
            lib.scpiRemoveFile(st.p, txt("nothing"))
            return st.value

        def put():
            st = Status()
            lib.scpiPutMemoryListFile(st.p, txt(upload), txt("x"), 1000)
            return st.value

        def memory_catalog():
            return catalog(lib.scpiStartFindMemoryListFiles)[0]

        def directory():
            st = Status()
            lib.scpiSetCurrentDirectory(st.p, txt("\\Public"))
            return st.value

        cases = [
            ("error query after a set command", "SYST:ERR:CODE?", delete),
            ("error query after an upload", "SYST:ERR:CODE?", put),
            ("list catalog", "MEM:CONF:CAT?", memory_catalog),
            ("directory read back", "MMEM:CDIR?", directory),
        ]
        for what, header, call in cases:
            self.sim.set_fault(header, "slow", LATE_SECONDS, once=True)
            self.assertEqual(call(), 1, what)
            self.assertEqual(lib.scpiGetConnected(), 1, what)
            # The program disconnects and connects again; the late answer stays behind.
            lib.scpiDisconnect()
            st, idn = connect(self.sim.port, timeout=LINK_TIMEOUT_MS)
            self.assertEqual(st, 0, what)
            st = Status()
            self.assertEqual(take_bstr(lib.scpiSendCommand(st.p, txt("*IDN?"))), idn, what)
            self.assertEqual(st.value, 0, what)
            lib.scpiCreateDirectory(st.p, txt("Fresh"))
            self.assertEqual(st.value, 0, what)
            lib.scpiRemoveDirectory(st.p, txt("Fresh"))
            self.assertEqual(st.value, 0, what)


class ErrorCodeAnswerTest(unittest.TestCase):
    """The answer to the error query after a set command and after an upload."""

    def test_answers_that_are_no_number_fail_the_exchange(self):
        cases = [
            (b"", 1),
            (b"Execution error", 1),
            (b'"No error"', 1),
            (b"+ -222", 1),
            (b"-", 1),
            (b"0", 0),
            (b" +0", 0),
            (b"-222", 2),
            (b"5,extra", 2),
        ]
        tmp = tempfile.mkdtemp(prefix="ombrix-code-")
        upload = os.path.join(tmp, "up.bin")
        with open(upload, "wb") as f:
            f.write(b"data")
        code = [b"0"]

        def answer(line):
            if line.startswith(b"*IDN?"):
                return b"Peer;0\n"
            if line == b"SYST:ERR:CODE?" or line.endswith(ERROR_QUERY[:-1]):
                return code[0] + b"\n"
            return None

        peer = LinePeer(answer)
        try:
            self.assertEqual(connect(peer.port, timeout=1000)[0], 0)
            for text, expected in cases:
                code[0] = text
                st = Status()
                lib.scpiRemoveFile(st.p, txt("x"))
                self.assertEqual(st.value, expected, text)
                lib.scpiPutMemoryListFile(st.p, txt(upload), txt("x"), 1000)
                self.assertEqual(st.value, expected, text)
                # The answer was there and was taken: nothing is left for the next command.
                self.assertEqual(lib.scpiGetConnected(), 0, text)
        finally:
            lib.scpiDisconnect()
            peer.close()
            shutil.rmtree(tmp, ignore_errors=True)

    def test_directory_read_back_that_fails_is_status_1(self):
        for reply in (b"\n", None):
            def answer(line, reply=reply):
                if line.startswith(b"*IDN?"):
                    return b"Peer;0\n"
                if line == b"SYST:ERR:CODE?":
                    return b"0\n"
                if line.startswith(b"MMEM:CDIR?"):
                    return reply
                return None

            peer = LinePeer(answer)
            try:
                self.assertEqual(connect(peer.port, timeout=1000)[0], 0)
                st = Status()
                lib.scpiSetCurrentDirectory(st.p, txt("\\Public"))
                self.assertEqual((st.value, lib.scpiGetConnected()), (1, 1), reply)
            finally:
                lib.scpiDisconnect()
                peer.close()


class StartSequenceTest(unittest.TestCase):
    def test_greeting_without_end_is_not_followed_for_ever(self):
        # Three megabytes of lines that are not "OK", then a complete sequence: a link that
        # follows every line would report success long after any sensible device gave up.
        def greet(conn):
            line = b"noise " * 20 + b"\n"
            for _ in range(3 * 1024 * 1024 // len(line)):
                conn.sendall(line)
            conn.sendall(b"OK\n")

        def answer(line):
            return b"scpi\nready\nOK\n" if line == b"scpi" else None

        peer = LinePeer(answer, greeting=greet)
        try:
            st = Status()
            result = take_bstr(lib.scpiStart(st.p, b"127.0.0.1", peer.port, 2000))
            self.assertEqual((st.value, result), (1, None))
        finally:
            peer.close()


class UploadSourceTest(unittest.TestCase):
    """The local file is read while it is sent: a file that changes meanwhile fails."""

    SIZE = 24 * 1024 * 1024

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="ombrix-upload-")
        self.path = os.path.join(self.tmp, "up.memlst")

    def tearDown(self):
        lib.scpiDisconnect()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def upload_while(self, change):
        with open(self.path, "wb") as f:
            f.write(b"\x11" * self.SIZE)

        def answer(line):
            if line.startswith(b"*IDN?"):
                return b"Peer;0\n"
            if line.endswith(ERROR_QUERY[:-1]):
                return b"0\n"
            return None

        # The file changes while the peer holds the upload up, with its header in: the
        # file is far larger than what the sockets between them hold, so the client is then
        # still sending it, however busy the machine.
        peer = LinePeer(answer, pause_at=b"MEM:CONF #", pause=lambda: change(self.path))
        try:
            self.assertEqual(connect(peer.port, timeout=5000)[0], 0)
            st = Status()
            lib.scpiPutMemoryListFile(st.p, txt(self.path), txt("x"), 5000)
            return st.value, lib.scpiGetConnected()
        finally:
            lib.scpiDisconnect()
            peer.close()

    def test_file_changed_during_the_upload(self):
        def grow(path):
            with open(path, "ab") as f:
                f.write(b"more")

        def shrink(path):
            os.truncate(path, 1000)

        def rewrite(path):
            with open(path, "r+b") as f:
                f.seek(self.SIZE - 10)
                f.write(b"\x22" * 10)
            os.utime(path, (0, 1234567890))

        for change, expected in ((grow, (1, 0)), (shrink, (1, 1)), (rewrite, (1, 0))):
            self.assertEqual(self.upload_while(change), expected, change.__name__)

    def test_upload_memory_does_not_grow_with_the_file(self):
        # Measured in a child process of its own: the peak resident size while a sparse
        # 256 MiB file is sent to a peer that reads everything.
        with open(self.path, "wb") as f:
            f.truncate(256 * 1024 * 1024)
        script = r"""
import resource, socket, sys, threading
sys.path.insert(0, sys.argv[2])
from ombrix_ctypes import Status, connect, lib, txt
srv = socket.socket(); srv.bind(("127.0.0.1", 0)); srv.listen(1)
def serve():
    # Reads into one buffer: under the sanitizer, freed receive buffers would be held back
    # and counted as the upload's memory.
    conn, _ = srv.accept()
    buf = bytearray(1 << 16)
    view = memoryview(buf)
    tail = b""
    while True:
        n = conn.recv_into(buf)
        if not n:
            return
        tail = (tail + bytes(view[max(0, n - 64):n]))[-64:]
        if tail.startswith(b"*IDN?") or tail.endswith(b"*IDN?;*WAI;:SYST:ERR:CODE?\n"):
            conn.sendall(b"Peer;0\n"); tail = b""
        elif tail.endswith(b";*WAI;:SYST:ERR:CODE?\n"):
            conn.sendall(b"0\n"); tail = b""
threading.Thread(target=serve, daemon=True).start()
assert connect(srv.getsockname()[1], timeout=5000)[0] == 0
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
st = Status()
lib.scpiPutMemoryListFile(st.p, txt(sys.argv[1]), txt("x"), 20000)
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(st.value, (after - before) // 1024)
"""
        out = subprocess.run([sys.executable, "-c", script, self.path, os.path.dirname(os.path.abspath(__file__))],
                             capture_output=True, text=True, timeout=240)
        self.assertEqual(out.returncode, 0, out.stderr[-2000:])
        status, grown_mib = map(int, out.stdout.split())
        self.assertEqual(status, 0)
        print("upload of 256 MiB: peak resident size grew by %d MiB" % grown_mib, file=sys.stderr)
        self.assertLess(grown_mib, 32)


if __name__ == "__main__":
    unittest.main(verbosity=2)
