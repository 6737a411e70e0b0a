"""Fennick judged from outside C++: ctypes calls against Python's own date, path and file facts."""
import ctypes
import datetime
import os
import struct
import sys
import tempfile
import time
import unittest

LIB = ctypes.CDLL(os.path.join(os.environ.get("LUMIVO_BIN_DIR", "build/bin"), "libFennick.so"))

I16, I32, U32, DBL = ctypes.c_int16, ctypes.c_int32, ctypes.c_uint32, ctypes.c_double
BSTR = ctypes.c_void_p

LIB.GenCDTTD.restype = DBL
LIB.GenCDTTD.argtypes = [I32] * 6
for name in ("GenStrToDate", "GenStrToDateC"):
    getattr(LIB, name).restype = DBL
    getattr(LIB, name).argtypes = [ctypes.c_char_p, ctypes.c_char_p]
LIB.GenPngStrToDateC.restype = DBL
LIB.GenPngStrToDateC.argtypes = [ctypes.c_char_p]
LIB.GenDate_YYYYMMDD.argtypes = [DBL, ctypes.c_char_p]
LIB.GenDate_HHMMSS.argtypes = [DBL, ctypes.c_char_p]
LIB.GenCtoBstr.restype = BSTR
LIB.GenCtoBstr.argtypes = [ctypes.c_char_p, ctypes.POINTER(BSTR), I16]
LIB.GenSplitPath.restype = None
LIB.GenSplitPath.argtypes = [BSTR] + [ctypes.POINTER(BSTR)] * 4
LIB.GenBtoCstr.restype = ctypes.c_void_p
LIB.GenBtoCstr.argtypes = [BSTR, ctypes.c_void_p, I16]
LIB.GenCstrFree.argtypes = [ctypes.c_void_p]
LIB.GenFileDateAndTime.restype = I16
LIB.GenFileDateAndTime.argtypes = [ctypes.c_char_p] + [ctypes.POINTER(I16)] * 6
LIB.GenElemsAlloc.restype = I16
LIB.GenElemsAlloc.argtypes = [ctypes.POINTER(U32), I32, I16, I16]
LIB.GenElemsAllocDbl.restype = I16
LIB.GenElemsAllocDbl.argtypes = [ctypes.POINTER(U32), I32, I16]
LIB.GenElemsFree.restype = I16
LIB.GenElemsFree.argtypes = [ctypes.POINTER(U32)]
LIB.GenElemsLock.restype = ctypes.c_void_p
LIB.GenElemsLock.argtypes = [ctypes.POINTER(U32)]
LIB.GenElemsUnlock.argtypes = [ctypes.POINTER(U32)]
LIB.GenElemsDblGet.restype = DBL
LIB.GenElemsDblGet.argtypes = [ctypes.POINTER(U32), I32]
LIB.GenElemsDblSet.restype = I16
LIB.GenElemsDblSet.argtypes = [ctypes.POINTER(U32), I32, DBL]
LIB.GenElemsLongGet.restype = I32
LIB.GenElemsLongGet.argtypes = [ctypes.POINTER(U32), I32]
LIB.GenVbStrToGlobal.restype = I16
LIB.GenVbStrToGlobal.argtypes = [U32, I32, ctypes.c_char_p, I32]
LIB.GenMultiple.restype = DBL
LIB.GenMultiple.argtypes = [DBL, DBL]

OLE_EPOCH = datetime.datetime(1899, 12, 30)


def ole(dt):
    delta = dt - OLE_EPOCH
    return delta.days + delta.seconds / 86400.0


def bstr_bytes(p):
    if not p:
        return None
    n = ctypes.c_uint32.from_address(p - 4).value
    return ctypes.string_at(p, n)


def free_bstr(p):
    # The library's BSTR block is a malloc block starting at the 4-byte length.
    if p:
        ctypes.CDLL(None).free(ctypes.c_void_p(p - 4))


class OleDates(unittest.TestCase):
    def test_day_counts_equal_pythons(self):
        moments = [datetime.datetime(1899, 12, 30), datetime.datetime(1900, 2, 28, 23, 59, 59),
                   datetime.datetime(1900, 3, 1), datetime.datetime(1600, 1, 1), datetime.datetime(1752, 9, 14),
                   datetime.datetime(2000, 1, 1, 12), datetime.datetime(2024, 2, 29, 6, 30, 15),
                   datetime.datetime(9999, 12, 31, 23, 59, 59)]
        for d in range(0, 3000000, 7919):
            moments.append(OLE_EPOCH + datetime.timedelta(days=d - 100000, seconds=(d * 37) % 86400))
        for m in moments:
            got = LIB.GenCDTTD(m.day, m.month, m.year, m.hour, m.minute, m.second)
            self.assertAlmostEqual(got, ole(m), places=9, msg=str(m))
            ymd, hms = ctypes.create_string_buffer(9), ctypes.create_string_buffer(7)
            self.assertEqual(LIB.GenDate_YYYYMMDD(got, ymd), 8)
            self.assertEqual(LIB.GenDate_HHMMSS(got, hms), 6)
            self.assertEqual(ymd.value.decode(), "%04d%02d%02d" % (m.year, m.month, m.day))
            self.assertEqual(hms.value.decode(), m.strftime("%H%M%S"))

    def test_date_texts(self):
        cases = [(b"12-01-26", b"16:40:39", datetime.datetime(2012, 1, 26, 16, 40, 39)),
                 (b"79/12/31", b"23.59.59", datetime.datetime(2079, 12, 31, 23, 59, 59)),
                 (b"80/01/01", b"00:00:00", datetime.datetime(1980, 1, 1)),
                 (b"2031-07-04", b"01:02:03", datetime.datetime(2031, 7, 4, 1, 2, 3))]
        for date, tm, want in cases:
            self.assertAlmostEqual(LIB.GenStrToDate(date, tm), ole(want), places=9)
            self.assertAlmostEqual(LIB.GenStrToDateC(date, tm), ole(want), places=9)
        self.assertAlmostEqual(LIB.GenPngStrToDateC(b"26.01.2012 16:40:39"),
                               ole(datetime.datetime(2012, 1, 26, 16, 40, 39)), places=9)
        self.assertAlmostEqual(LIB.GenPngStrToDateC(b"26.01.2012 16:40"),
                               ole(datetime.datetime(2012, 1, 26, 16, 40)), places=9)


class Paths(unittest.TestCase):
    def split(self, path):
        src = LIB.GenCtoBstr(path, None, 0)
        outs = [BSTR() for _ in range(4)]
        LIB.GenSplitPath(src, *[ctypes.byref(o) for o in outs])
        parts = [bstr_bytes(o.value) for o in outs]
        for p in [src] + [o.value for o in outs]:
            free_bstr(p)
        return parts

    def test_both_separators(self):
        cases = {
            b"C:\\Lists\\Memory\\scan.MEMLST": [b"C:", b"\\Lists\\Memory\\", b"scan", b".MEMLST"],
            b"/home/op/Lists/scan.memlst": [b"", b"/home/op/Lists/", b"scan", b".memlst"],
            b"/home/op\\Lists/a.b.KFCTAB": [b"", b"/home/op\\Lists/", b"a.b", b".KFCTAB"],
            b"relative\\name": [b"", b"relative\\", b"name", b""],
            b"Gr\xfc\xdfe.csv": [b"", b"", b"Gr\xfc\xdfe", b".csv"],
        }
        for path, want in cases.items():
            self.assertEqual(self.split(path), want, path)


class Blocks(unittest.TestCase):
    def test_blocks_hold_doubles_and_bytes(self):
        h = U32(0)
        self.assertEqual(LIB.GenElemsAllocDbl(ctypes.byref(h), 630, 0), 0)
        self.assertNotEqual(h.value, 0)
        samples = [i * 0.25 - 40 for i in range(630)]
        for i, v in enumerate(samples):
            self.assertEqual(LIB.GenElemsDblSet(ctypes.byref(h), i, v), 0)
        p = LIB.GenElemsLock(ctypes.byref(h))
        self.assertEqual(list(struct.unpack("<630d", ctypes.string_at(p, 5040))), samples)
        LIB.GenElemsUnlock(ctypes.byref(h))
        self.assertEqual(LIB.GenElemsDblGet(ctypes.byref(h), 629), samples[629])
        self.assertEqual(LIB.GenElemsDblGet(ctypes.byref(h), 1024), 0.0)  # past the 8192-byte block

        raw = struct.pack("<630d", *reversed(samples))
        self.assertEqual(LIB.GenVbStrToGlobal(h.value, 0, raw, 5040), 0)
        self.assertEqual(LIB.GenElemsDblGet(ctypes.byref(h), 0), samples[-1])
        self.assertEqual(LIB.GenVbStrToGlobal(h.value, 8192 - 5040 + 1, raw, 5040), 1)
        self.assertEqual(LIB.GenElemsFree(ctypes.byref(h)), 0)
        self.assertEqual(h.value, 0)

    def test_count_times_size_is_not_wrapped(self):
        h = U32(0)
        self.assertEqual(LIB.GenElemsAlloc(ctypes.byref(h), 1 << 29, 16, 0), -1)
        self.assertEqual(h.value, 0)
        self.assertEqual(LIB.GenElemsAlloc(ctypes.byref(h), 1 << 28, 4, 0), 0)  # exactly 2^30
        LIB.GenElemsFree(ctypes.byref(h))


class Files(unittest.TestCase):
    def test_modification_time_in_local_time(self):
        with tempfile.NamedTemporaryFile(suffix=".png") as f:
            stamp = time.mktime((2019, 7, 14, 9, 26, 53, 0, 0, -1))
            os.utime(f.name, (stamp, stamp))
            out = [I16(0) for _ in range(6)]
            self.assertEqual(LIB.GenFileDateAndTime(f.name.encode(), *[ctypes.byref(o) for o in out]), 0)
            self.assertEqual([o.value for o in out], list(time.localtime(os.stat(f.name).st_mtime)[:6]))
        out = [I16(-5) for _ in range(6)]
        self.assertEqual(LIB.GenFileDateAndTime(b"/no/such/file.png", *[ctypes.byref(o) for o in out]), -1)
        self.assertEqual([o.value for o in out], [-5] * 6)


class Numbers(unittest.TestCase):
    def test_multiple(self):
        for a, b, want in [(7, 5, 5), (7.5, 5, 10), (-7, 5, -5), (3, 0, 0), (-7.5, -5, 10)]:
            self.assertEqual(LIB.GenMultiple(a, b), want)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
