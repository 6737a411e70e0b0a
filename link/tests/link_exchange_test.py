"""Exchanges of libOmbrix with the simulated instrument, checked byte for byte on the wire,
with pyvisa's block helpers as the outside judge of definite-length blocks."""

import ctypes
import os
import shutil
import socket
import tempfile
import time
import unittest

from pyvisa import util

from ombrix_ctypes import SimInstrument, Status, connect, lib, take_bstr, txt

import instrument_sim  # noqa: E402  (on the path through ombrix_ctypes)

ERROR_QUERY = b";*WAI;:SYST:ERR:CODE?\n"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class LinkCase(unittest.TestCase):
    sim_options = {}

    def setUp(self):
        self.sim = SimInstrument(**self.sim_options).start()
        self.tmp = tempfile.mkdtemp(prefix="ombrix-test-")
        st, self.idn = connect(self.sim.port)
        self.assertEqual(st, 0)
        del self.sim.lines[:]

    def tearDown(self):
        lib.scpiDisconnect()
        self.sim.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def local(self, name, data=None):
        path = os.path.join(self.tmp, name)
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        return path


class ConnectTest(unittest.TestCase):
    def tearDown(self):
        lib.scpiDisconnect()

    def test_connect_sends_identification_query_and_returns_answer(self):
        with SimInstrument(idn="Tarvenix,Belvik,42,1.0") as sim:
            st, answer = connect(sim.port)
            self.assertEqual((st, answer), (0, "Tarvenix,Belvik,42,1.0"))
            self.assertEqual(sim.lines, [b"*IDN?" + ERROR_QUERY])
            self.assertEqual(lib.scpiGetConnected(), 0)
            # A second connection is refused and leaves the open link alone.
            st, answer = connect(sim.port)
            self.assertEqual((st, answer), (1, None))
            self.assertEqual(sim.connections, 1)
            self.assertEqual(lib.scpiGetConnected(), 0)

    def test_failed_attempts_last_the_whole_time_out(self):
        for host in (b"127.0.0.1", b"localhost"):
            start = time.monotonic()
            st, answer = connect(free_port(), host=host, timeout=1000)
            elapsed = time.monotonic() - start
            self.assertEqual((st, answer), (1, None))
            self.assertGreaterEqual(elapsed, 0.95, host)
            self.assertLess(elapsed, 3.0, host)
            self.assertEqual(lib.scpiGetConnected(), 1)

    def test_overlong_host_is_refused(self):
        st, answer = connect(5555, host=b"1" * 128, timeout=500)
        self.assertEqual((st, answer), (1, None))

    def test_identification_failure_closes_the_link(self):
        with SimInstrument(faults=["*IDN?=silent"]) as sim:
            st, answer = connect(sim.port, timeout=1000)
            self.assertEqual((st, answer), (1, None))
            self.assertEqual(lib.scpiGetConnected(), 1)
            # The closed link reports 1 at once instead of waiting on a stale socket.
            st = Status()
            start = time.monotonic()
            lib.scpiGetFileFromStream(st.p, txt(os.path.join(sim.store, "x.png")), 5000)
            self.assertEqual(st.value, 1)
            # Waiting on the stale socket would take the whole time-out given.
            self.assertLess(time.monotonic() - start, 5.0)

    def test_reconnect_closes_the_old_socket(self):
        with SimInstrument() as sim:
            self.assertEqual(connect(sim.port)[0], 0)
            sim.set_fault("*IDN?", "silent", once=True)
            st = Status()
            lib.scpiSendRecvCommand(st.p, txt("*IDN?"), 1000)
            self.assertEqual((st.value, lib.scpiGetConnected()), (1, 1))
            self.assertEqual(connect(sim.port)[0], 0)
            deadline = time.monotonic() + 2
            while sim.closed < 1 and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertEqual((sim.connections, sim.closed), (2, 1))

    def test_calls_without_connection(self):
        st = Status(5)
        pct = ctypes.c_int32(-1)
        lib.scpiGetPutFileProgress(st.p, ctypes.pointer(pct))
        self.assertEqual((st.value, pct.value), (5, 0))
        d = ctypes.c_int16(0)
        st = Status()
        self.assertEqual(lib.scpiFindFile(st.p, txt("a"), ctypes.pointer(d)), 1)
        self.assertEqual(st.value, 1)
        self.assertIsNone(take_bstr(lib.scpiSendCommand(st.p, txt("*IDN?"))))
        self.assertEqual(lib.scpiCheckConnection(), 1)
        lib.scpiDisconnect()
        lib.scpiDisconnect()
        self.assertEqual(lib.scpiGetConnected(), 1)


class QueryTest(LinkCase):
    def test_query_returns_text_before_last_semicolon_whatever_the_code(self):
        self.sim.idn = "A;B"
        for code in (None, -5, 7):
            if code is not None:
                self.sim.set_fault("*IDN?", "error", code, once=True)
            st = Status()
            self.assertEqual(take_bstr(lib.scpiSendCommand(st.p, txt("*IDN?"))), "A;B")
            self.assertEqual(st.value, 0)
        self.assertEqual(self.sim.lines, [b"*IDN?" + ERROR_QUERY] * 3)

    def test_send_writes_one_line_without_reading(self):
        st = Status()
        lib.scpiSend(st.p, txt("*CLS"))
        self.assertEqual(st.value, 0)
        self.assertEqual(lib.scpiCheckConnection(), 0)
        self.assertEqual(self.sim.lines[0], b"*CLS\n")

    def test_faults_set_through_the_link(self):
        st = Status()
        lib.scpiSend(st.p, txt('SIM:FAULT "*IDN?=error:-9@once"'))
        self.assertEqual(st.value, 0)
        self.assertEqual(take_bstr(lib.scpiSendCommand(st.p, txt("*IDN?"))), self.idn)
        self.assertEqual(self.sim.lines, [b"*IDN?" + ERROR_QUERY])
        self.assertEqual(self.sim.errors, [])

    def test_slow_answer_within_time_out_and_silent_answer(self):
        self.sim.set_fault("*IDN?", "slow", 0.3, once=True)
        st = Status()
        self.assertEqual(take_bstr(lib.scpiSendRecvCommand(st.p, txt("*IDN?"), 2000)), self.idn)
        self.sim.set_fault("*IDN?", "silent", once=True)
        start = time.monotonic()
        self.assertIsNone(take_bstr(lib.scpiSendRecvCommand(st.p, txt("*IDN?"), 1000)))
        self.assertEqual(st.value, 1)
        self.assertLess(time.monotonic() - start, 3)
        self.assertEqual(lib.scpiGetConnected(), 1)

    def test_set_commands_report_instrument_errors(self):
        st = Status()
        lib.scpiCreateDirectory(st.p, txt("Sub"))
        self.assertEqual(st.value, 0)
        lib.scpiCreateDirectory(st.p, txt("Sub"))  # exists: instrument error
        self.assertEqual(st.value, 2)
        self.assertEqual(self.sim.lines, [b'MMEM:MDIR "Sub"\n', b"SYST:ERR:CODE?\n"] * 2)
        # No answer to the error query: a failed exchange, and the link is given up.
        self.sim.set_fault("SYST:ERR:CODE?", "silent", once=True)
        lib.scpiRemoveDirectory(st.p, txt("Sub"))
        self.assertEqual((st.value, lib.scpiGetConnected()), (1, 1))

    def test_names_that_would_change_the_command_are_refused_unsent(self):
        st = Status()
        for bad in ('a"b', "a;b", "a\nb", "a\rb"):
            lib.scpiCreateDirectory(st.p, txt(bad))
            self.assertEqual(st.value, 1, repr(bad))
            lib.scpiRename(st.p, txt("ok"), txt(bad))
            self.assertEqual(st.value, 1, repr(bad))
            lib.scpiRemoveKfactorTableFile(st.p, txt(bad))
            self.assertEqual(st.value, 1, repr(bad))
            lib.scpiGetKfactorTableFile(st.p, txt(bad), txt(self.local("k")), 1000)
            self.assertEqual(st.value, 1, repr(bad))
            lib.scpiPutCorrectionSetFile(st.p, txt(self.local("c", b"x")), txt(bad), 1000)
            self.assertEqual(st.value, 1, repr(bad))
        self.assertEqual(self.sim.lines, [])
        self.assertEqual(lib.scpiGetConnected(), 0)


class UploadTest(LinkCase):
    def upload(self, fn, data, name=None, timeout=2000):
        st = Status()
        path = self.local("up.bin", data)
        fn(st.p, txt(path), txt(name or "ignored"), timeout)
        return st.value

    def sent_block(self, line, prefix):
        self.assertTrue(line.startswith(prefix), line[:60])
        self.assertTrue(line.endswith(ERROR_QUERY))
        blk = line[len(prefix):-len(ERROR_QUERY)]
        offset, length = util.parse_ieee_block_header(blk)
        return blk[offset:offset + length], length, len(blk) - offset

    def test_list_uploads_byte_for_byte(self):
        data = bytes(range(256)) * 5 + b"\n;\"#"
        cases = [
            (lib.scpiPutMemoryListFile, None, b"MEM:CONF ", "memory"),
            (lib.scpiPutSuppressListFile, None, b"TRACE:SUPP:CONF ", "suppress"),
            (lib.scpiPutAntennaListFile, None, b"ROUT:PATH:CONF ", "antenna"),
            (lib.scpiPutKfactorTableFile, "T1.KFCTAB", b'ROUT:PATH:KFAC:CONF "T1.KFCTAB", ', "kfactor"),
            (lib.scpiPutCorrectionSetFile, "C1.BIN", b'SENS:CORR:ANT:CONF "C1.BIN", ', "corrset"),
        ]
        for fn, name, prefix, kind in cases:
            del self.sim.lines[:]
            self.assertEqual(self.upload(fn, data, name), 0, prefix)
            payload, length, rest = self.sent_block(self.sim.lines[0], prefix)
            self.assertEqual((payload, length, rest), (data, len(data), len(data)))
            self.assertEqual(util.from_ieee_block(self.sim.lines[0][len(prefix):-len(ERROR_QUERY)], "B"),
                             list(data))
            stored = self.sim.get_named(kind, name) if name else self.sim.get_list(kind)
            self.assertEqual(stored, data)
        st = Status()
        lib.scpiPutActiveDatasetFile(st.p, txt(self.local("ds", b"abc")), 2000)
        self.assertEqual(st.value, 0)
        self.assertEqual(self.sim.lines[-1], b"SYST:SET #13abc" + ERROR_QUERY)

    def test_progress_of_uploads(self):
        pct, st = ctypes.c_int32(-1), Status()
        for size in (0, 2048, 25 * 1024 * 1024):
            # The time-out is not what is tested: room for a busy machine to take 25 MiB.
            self.assertEqual(self.upload(lib.scpiPutMemoryListFile, b"\xa5" * size, timeout=60000), 0, size)
            lib.scpiGetPutFileProgress(st.p, ctypes.pointer(pct))
            self.assertEqual((st.value, pct.value), (0, 100), size)
        self.assertEqual(self.sim.lines[0], b"MEM:CONF #10" + ERROR_QUERY)

    def test_instrument_error_after_upload_is_status_2(self):
        self.sim.set_fault("MEM:CONF", "error", -221, once=True)
        self.assertEqual(self.upload(lib.scpiPutMemoryListFile, b"12345"), 2)
        self.assertEqual(lib.scpiGetConnected(), 0)

    def test_unreadable_file_and_overlong_header_send_nothing(self):
        st = Status()
        lib.scpiPutMemoryListFile(st.p, txt(os.path.join(self.tmp, "missing")), txt("x"), 1000)
        self.assertEqual(st.value, 1)
        # Command, quoted name and length must stay below 200 bytes.
        self.assertEqual(self.upload(lib.scpiPutKfactorTableFile, b"1", "N" * 180), 1)
        self.assertEqual(self.sim.lines, [])
        self.assertEqual(self.upload(lib.scpiPutKfactorTableFile, b"1", "N" * 150), 0)

    def test_file_channel_put_and_get(self):
        st = Status()
        lib.scpiPutFile(st.p, txt(self.local("a.bin", b"\x00\x01\n")), txt("a.bin"), 2000)
        self.assertEqual(st.value, 0)
        self.assertEqual(self.sim.lines[0], b'MMEM:FILE "a.bin", #13\x00\x01\n' + ERROR_QUERY)
        out = self.local("back.bin")
        lib.scpiGetFile(st.p, txt("a.bin"), txt(out), 2000)
        self.assertEqual(st.value, 0)
        self.assertEqual(self.sim.lines[1], b'MMEM:FILE? "a.bin"\n')
        self.assertEqual(read(out), b"\x00\x01\n")


class DownloadTest(LinkCase):
    def download(self, fn=None, name="ignored", timeout=1500, path=None):
        st = Status()
        path = path or self.local("down.bin")
        (fn or lib.scpiGetMemoryListFile)(st.p, txt(name), txt(path), timeout)
        return st.value, path

    def test_list_downloads_byte_for_byte(self):
        data = b"#19\r\n\x00" + bytes(range(256))
        self.sim.put_list("memory", "M.MEMLST", data)
        self.sim.put_list("suppress", "S.SUPLST", data[:7])
        self.sim.put_list("antenna", "A.ANTLST", b"")
        self.sim.put_list("dataset", "D.SET", data[:3])
        self.sim.put_named("kfactor", "T1.KFCTAB", data[1:])
        self.sim.put_named("corrset", "C1.BIN", data[2:])
        cases = [
            (lib.scpiGetMemoryListFile, "x", b"MEM:CONF?\n", data),
            (lib.scpiGetSuppressListFile, "x", b"TRAC:SUPP:CONF?\n", data[:7]),
            (lib.scpiGetAntennaListFile, "x", b"ROUT:PATH:CONF?\n", b""),
            (lib.scpiGetKfactorTableFile, "T1.KFCTAB", b'ROUT:PATH:KFAC:CONF? "T1.KFCTAB"\n', data[1:]),
            (lib.scpiGetCorrectionSetFile, "C1.BIN", b'SENS:CORR:ANT:CONF? "C1.BIN"\n', data[2:]),
        ]
        # The simulated instrument's blocks are the ones pyvisa builds.
        self.assertEqual(instrument_sim.block(data), util.to_ieee_block(list(data), "B"))
        for fn, name, line, expected in cases:
            del self.sim.lines[:]
            st, path = self.download(fn, name)
            self.assertEqual(st, 0, line)
            self.assertEqual(self.sim.lines, [line])
            self.assertEqual(read(path), expected)
        st = Status()
        lib.scpiGetActiveDatasetFile(st.p, txt(self.local("ds")), 1500)
        self.assertEqual((st.value, read(self.local("ds"))), (0, data[:3]))
        self.assertEqual(lib.scpiGetConnected(), 0)

    def test_block_in_pieces_and_with_cr_lf(self):
        self.sim.put_list("memory", "M.MEMLST", b"hello")
        for fault in ("chunked", "crlf"):
            self.sim.set_fault("MEM:CONF?", fault, once=True)
            st, path = self.download()
            self.assertEqual((st, read(path)), (0, b"hello"), fault)
            self.assertEqual(lib.scpiCheckConnection(), 0)

    def test_misbehaving_blocks_fail_without_leaving_a_file(self):
        self.sim.put_list("memory", "M.MEMLST", b"0123456789" * 50)
        for fault, arg in (("close-mid-block", None), ("short-block", None), ("wrong-length", 5),
                           ("wrong-length", -5), ("wrong-length", 300000000), ("bad-header", None),
                           ("bad-terminator", None), ("silent", None)):
            self.sim.set_fault("MEM:CONF?", fault, arg, once=True)
            old = self.local("kept.bin", b"old content")
            start = time.monotonic()
            st, _ = self.download(path=old)
            self.assertEqual(st, 1, fault)
            self.assertLess(time.monotonic() - start, 4, fault)
            self.assertEqual(read(old), b"old content", fault)
            self.assertEqual(sorted(os.listdir(self.tmp)), ["kept.bin"], fault)
            self.assertEqual(lib.scpiGetConnected(), 1, fault)
            lib.scpiDisconnect()
            self.assertEqual(connect(self.sim.port)[0], 0)

    def test_long_local_name_and_replaced_file(self):
        self.sim.put_list("memory", "M.MEMLST", b"new")
        path = self.local("L" * 245 + ".MEMLST", b"old")
        st, _ = self.download(path=path)
        self.assertEqual((st, read(path)), (0, b"new"))
        self.assertEqual(os.listdir(self.tmp), [os.path.basename(path)])
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o666 & ~current_umask())

    def test_replaced_targets_follow_the_list_files_rules(self):
        self.sim.put_list("memory", "M.MEMLST", b"new")
        real = self.local("real.memlst", b"old")
        link = os.path.join(self.tmp, "link.memlst")
        os.symlink("real.memlst", link)
        # (target, mode before, status, content after, mode after)
        cases = [
            (self.local("ro.memlst", b"old"), 0o444, 1, b"old", 0o444),
            (self.local("private.memlst", b"old"), 0o600, 0, b"new", 0o600),
            (self.local("group.memlst", b"old"), 0o664, 0, b"new", 0o664),
            (link, 0o640, 0, b"new", 0o640),
        ]
        for path, mode, status, content, mode_after in cases:
            os.chmod(path, mode)
            st, _ = self.download(path=path)
            self.assertEqual(st, status, path)
            self.assertEqual(read(path), content, path)
            self.assertEqual(os.stat(path).st_mode & 0o777, mode_after, path)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(read(real), b"new")
        self.assertFalse([n for n in os.listdir(self.tmp) if n.startswith(".")])

    def test_missing_list_ends_by_time_out(self):
        st, path = self.download(lib.scpiGetKfactorTableFile, "NOPE.KFCTAB", timeout=1000)
        self.assertEqual(st, 1)
        self.assertFalse(os.path.exists(path))

    def test_local_file_that_cannot_be_created_sends_nothing(self):
        st, _ = self.download(path=os.path.join(self.tmp, "no", "such", "folder.bin"))
        self.assertEqual(st, 1)
        self.assertEqual(self.sim.lines, [])
        self.assertEqual(lib.scpiGetConnected(), 0)

    def test_screen_fetch(self):
        st = Status()
        lib.scpiSend(st.p, txt("DISP:WIND:FETC?"))
        self.assertEqual(st.value, 0)
        path = self.local("screen.png")
        lib.scpiGetFileFromStream(st.p, txt(path), 5000)
        self.assertEqual(st.value, 0)
        self.assertEqual(read(path), self.sim.screen_png)
        from PIL import Image
        with Image.open(path) as img:
            self.assertEqual(img.size, (8, 6))


if __name__ == "__main__":
    unittest.main(verbosity=2)
