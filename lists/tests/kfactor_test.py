"""K-factor table exports of libDorvane judged from outside C++: codes, texts, rows and the
".KFCTAB" list file byte for byte."""
import ctypes
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from dorvane_lib import FolderCase
from correction_ctypes import LIB, bstr_text, last_exception, path_arg

S = ctypes.c_int16
for name in ("KfactorTableGetName", "KfactorTableGetDescription"):
    getattr(LIB, name).restype = ctypes.c_void_p
for name in ("KfactorGetFrequency", "KfactorGetPassive", "KfactorGetActive"):
    getattr(LIB, name).argtypes = [ctypes.POINTER(S), S, ctypes.POINTER(ctypes.c_double)]
for name in ("KfactorSetFrequency", "KfactorSetPassive", "KfactorSetActive"):
    getattr(LIB, name).argtypes = [ctypes.POINTER(S), S, ctypes.c_double]


def call(fn, *args):
    err = S(-99)
    result = fn(ctypes.byref(err), *args)
    return err.value, result


def get(fn, index):
    v = ctypes.c_double(-1.0)
    err, _ = call(fn, index, ctypes.byref(v))
    return err, v.value


def count():
    n = S(-1)
    assert call(LIB.KfactorTableGetNumberOfKFactors, ctypes.byref(n))[0] == 0
    return n.value


def text(fn):
    err, ptr = call(fn)
    return err, bstr_text(ptr)


def fill(rows, name=b"Table", description=b"Desc"):
    assert call(LIB.KfactorTableClear)[0] == 0
    call(LIB.KfactorTableSetName, ctypes.byref(ctypes.c_char_p(name)))
    call(LIB.KfactorTableSetDescription, ctypes.byref(ctypes.c_char_p(description)))
    for i, (f, p, a) in enumerate(rows):
        assert call(LIB.KfactorInsert)[0] == 0
        assert call(LIB.KfactorSetFrequency, i, f)[0] == 0
        assert call(LIB.KfactorSetPassive, i, p)[0] == 0
        assert call(LIB.KfactorSetActive, i, a)[0] == 0


def rows():
    return [(get(LIB.KfactorGetFrequency, i)[1], get(LIB.KfactorGetPassive, i)[1], get(LIB.KfactorGetActive, i)[1])
            for i in range(count())]


# ---- the list file, built independently ----

def bytestr(b):
    return b"\x0f" + struct.pack("<I", len(b)) + b


def widestr(s):
    u = s.encode("utf-8")
    return b"\x10" + struct.pack("<I", len(u)) + u


def table_file(name, description, table_rows, platform=b"Zephra", creator=b"Norvik", count=None):
    body = b"\x00" + widestr(name) + b"\x01" + widestr(description)
    body += b"\x02\x12" + struct.pack("<I", len(table_rows) if count is None else count) + b"\x11"
    for f, p, a in table_rows:
        body += b"\x00\x0d" + struct.pack("<d", f) + b"\x01\x0c" + struct.pack("<f", p) + b"\x02\x0c" + struct.pack("<f", a) + b"\xff"
    return bytestr(platform) + bytestr(creator) + b"\x11" + body + b"\xff"


class KFactorTest(FolderCase):
    def setUp(self):
        super().setUp()
        call(LIB.KfactorTableClear)

    def load(self, name):
        return call(LIB.KfactorTableLoadFile, path_arg(self.path(name)))[0]

    def save(self, name):
        return call(LIB.KfactorTableSaveFile, path_arg(self.path(name)))[0]

    def test_rows_and_their_codes(self):
        fill([(1e6, 1.1, -2.5)])
        self.assertEqual(rows(), [(1e6, 1.100000023841858, -2.5)])
        cases = [  # (function, index, value, code)
            (LIB.KfactorSetPassive, 0, 99.90000001, 0), (LIB.KfactorSetPassive, 0, 100.0, 26),
            (LIB.KfactorSetActive, 0, -99.9, 0), (LIB.KfactorSetActive, 0, -99.91, 26),
            (LIB.KfactorSetFrequency, 0, 99999999999.0, 0), (LIB.KfactorSetFrequency, 0, 1e11, 25),
            (LIB.KfactorSetFrequency, 0, -1.0, 25), (LIB.KfactorSetFrequency, 0, float("nan"), 25),
            (LIB.KfactorSetPassive, 1, 500.0, 24), (LIB.KfactorSetFrequency, -1, 1.0, 24),
            (LIB.KfactorSetActive, 1, 1.0, 24),
        ]
        for fn, index, value, code in cases:
            with self.subTest(fn=fn.__name__, index=index, value=value):
                self.assertEqual(call(fn, index, value)[0], code)
        self.assertEqual(rows(), [(99999999999.0, 99.9000015258789, -99.9000015258789)])
        for fn in (LIB.KfactorGetFrequency, LIB.KfactorGetPassive, LIB.KfactorGetActive):
            self.assertEqual(get(fn, 1)[0], 24)
            self.assertEqual(get(fn, -1)[0], 24)
        self.assertEqual(last_exception(), "index out of range")
        self.assertEqual(call(LIB.KfactorSetPassive, 0, 100.0)[0], 26)
        self.assertEqual(last_exception(), "Invalid passive k-factor")

    def test_table_holds_at_most_1000_rows(self):
        for _ in range(1000):
            self.assertEqual(call(LIB.KfactorInsert)[0], 0)
        self.assertEqual(call(LIB.KfactorInsert)[0], 7)
        self.assertEqual(last_exception(), "Can't insert item because table is full")
        self.assertEqual(count(), 1000)

    def test_name_and_description(self):
        for fn, getter, bad in ((LIB.KfactorTableSetName, LIB.KfactorTableGetName, 22),
                                (LIB.KfactorTableSetDescription, LIB.KfactorTableGetDescription, 23)):
            self.assertEqual(call(fn, ctypes.byref(ctypes.c_char_p(b"A" * 32)))[0], 0)
            self.assertEqual(call(fn, ctypes.byref(ctypes.c_char_p(b"B" * 33)))[0], bad)
            self.assertEqual(text(getter), (0, "A" * 32))
            self.assertEqual(call(fn, ctypes.byref(ctypes.c_char_p("Gr\xfc\xdf".encode("cp1252"))))[0], 0)
            self.assertEqual(text(getter), (0, "Gr\xfc\xdf"))
        self.assertEqual(call(LIB.KfactorTableSetName, ctypes.byref(ctypes.c_char_p(None)))[0], 4)
        self.assertEqual(text(LIB.KfactorTableGetName), (0, ""))
        self.assertEqual(call(LIB.KfactorTableSetDescription, ctypes.byref(ctypes.c_char_p(None)))[0], 0)
        self.assertEqual(text(LIB.KfactorTableGetDescription), (0, ""))

    def test_sort_is_stable_by_frequency(self):
        fill([(3e6, 1, 1), (1e6, 2, 2), (3e6, 3, 3), (2e6, 4, 4)])
        self.assertEqual(call(LIB.KfactorTableSort)[0], 0)
        self.assertEqual([(f, p) for f, p, _ in rows()], [(1e6, 2), (2e6, 4), (3e6, 1), (3e6, 3)])

    def test_file_is_written_byte_for_byte_and_loads_back(self):
        table = [(1e6, 1.5, -3.25), (2.5e6, 10.100000381469727, 0.0), (3e9, -99.9000015258789, 99.9000015258789)]
        fill(table, name="Antenne \xe9".encode("cp1252"), description=b"Test")
        self.assertEqual(self.save("t.kfctab"), 0)
        with open(self.path("t.kfctab"), "rb") as f:
            data = f.read()
        self.assertEqual(data, table_file("Antenne \xe9", "Test", table))
        self.assertTrue(data.startswith(b"\x0f\x06\x00\x00\x00Zephra\x0f\x06\x00\x00\x00Norvik\x11"))
        call(LIB.KfactorTableClear)
        self.assertEqual(self.load("t.kfctab"), 0)
        self.assertEqual(rows(), table)
        self.assertEqual(text(LIB.KfactorTableGetName), (0, "Antenne \xe9"))
        self.assertEqual(self.save("u.kfctab"), 0)
        with open(self.path("u.kfctab"), "rb") as f:
            self.assertEqual(f.read(), data)

    def test_invalid_tables_are_not_saved(self):
        for table in ([(1e6, 0, 0)], [(1e6, 0, 0), (1e6, 1, 1)], [(2e6, 0, 0), (1e6, 0, 0)], []):
            with self.subTest(table=table):
                fill(table)
                self.assertEqual(self.save("x.kfctab"), 53)
                self.assertEqual(last_exception(), "Cannot write an invalid Kfactor table")
                self.assertEqual(os.listdir(self.folder), [])
        fill([(2e6, 0, 0), (1e6, 0, 0)])
        call(LIB.KfactorTableSort)
        self.assertEqual(self.save("x.kfctab"), 0)
        self.assertEqual(call(LIB.KfactorTableSaveFile, ctypes.byref(ctypes.c_char_p(None)))[0], 53)
        self.assertEqual(call(LIB.KfactorTableSaveFile, path_arg(self.folder))[0], 53)

    def test_loading_refused_files(self):
        fill([(1e6, 1, 1), (2e6, 2, 2)], name=b"Keep")
        good = table_file("New", "D", [(5e6, 1, 1), (6e6, 2, 2)])
        cases = [
            ("other platform", table_file("N", "D", [], platform=b"zephra"), 54, "File not recognized as an Zephra file"),
            ("not a byte string", b"\x10" + good[1:], 52, "Unexpected type found in the source"),
            ("missing", None, 54, "Error opening file for reading"),
        ]
        for what, data, code, message in cases:
            with self.subTest(what):
                if data is not None:
                    self.write("bad.kfctab", data)
                self.assertEqual(self.load("bad.kfctab" if data is not None else "none.kfctab"), code)
                self.assertEqual(last_exception(), message)
                self.assertEqual(text(LIB.KfactorTableGetName), (0, "Keep"))
                self.assertEqual(count(), 2)
        self.assertEqual(call(LIB.KfactorTableLoadFile, ctypes.byref(ctypes.c_char_p(None)))[0], 54)

    def test_loading_accepts_what_the_format_allows(self):
        self.write("c.kfctab", table_file("N", "D", [(5e6, 1, 1)], creator=b"") + b"trailing")
        self.assertEqual(self.load("c.kfctab"), 0)
        self.assertEqual((rows(), text(LIB.KfactorTableGetName)), ([(5e6, 1.0, 1.0)], (0, "N")))
        # Unsorted rows and out-of-range values come in as stored.
        self.write("u.kfctab", table_file("N", "D", [(5e6, 150.0, 1), (1e6, 1, 1)]))
        self.assertEqual(self.load("u.kfctab"), 0)
        self.assertEqual(rows(), [(5e6, 150.0, 1.0), (1e6, 1.0, 1.0)])
        self.assertEqual(self.save("again.kfctab"), 53)

    def test_row_counts_the_table_cannot_hold(self):
        many = [(1e3 * (i + 1), 0.0, 0.0) for i in range(1001)]
        self.write("big.kfctab", table_file("N", "D", many))
        self.assertEqual(self.load("big.kfctab"), 54)
        self.assertEqual(last_exception(), "File holds more entries than the list can take")
        self.assertLessEqual(count(), 1000)
        self.write("full.kfctab", table_file("N", "D", many[:1000]))
        self.assertEqual(self.load("full.kfctab"), 0)
        self.assertEqual(count(), 1000)
        # A stored count far beyond the data is refused before anything is allocated for it; the
        # rows were emptied first, as any read of the rows member does.
        self.write("lie.kfctab", table_file("Lie", "D", many[:2], count=0x7FFFFFFF))
        self.assertEqual(self.load("lie.kfctab"), 54)
        self.assertEqual((count(), text(LIB.KfactorTableGetName)), (0, (0, "Lie")))

    def test_cut_files_give_read_errors(self):
        data = table_file("N", "D", [(5e6, 1, 1), (6e6, 2, 2)])
        for cut in (20, 30, len(data) - 1):
            with self.subTest(cut=cut):
                self.write("cut.kfctab", data[:cut])
                self.assertEqual(self.load("cut.kfctab"), 54)


if __name__ == "__main__":
    unittest.main()
