"""ConvertQvYvalueToUnit judged from outside: results against the formulas computed to 80 digits."""
import ctypes
import math
import os
import struct
import sys
import unittest
from decimal import Decimal, getcontext

getcontext().prec = 80
LIB = ctypes.CDLL(os.path.join(os.environ["LUMIVO_BIN_DIR"], "libDorvane.so"))
conv = LIB.ConvertQvYvalueToUnit
conv.restype = ctypes.c_double
conv.argtypes = [ctypes.c_double, ctypes.c_int32, ctypes.c_int32, ctypes.c_double, ctypes.c_int32, ctypes.c_int32]

NO_VALUE = 1.7976931348623e308
D = Decimal
DBMV = D(46.98970004336019)
DBUV = D(106.98970004336019)
VOLT = D(13.010299956639813)
OFF73 = D(73.01029995663981)
Z0 = D(376.73031346177066)

CODE = {"dbm": 22, "dbmv": 23, "dbuv": 24, "dbref": 25, "volt": 1, "watt": 4, "fielddb": 29,
        "db73": 28, "field": 31, "pd": 37, "pct": 14}


def ulps(a, b):
    def key(x):
        i = struct.unpack("<q", struct.pack("<d", x))[0]
        return i if i >= 0 else -(i & 0x7FFFFFFFFFFFFFFF)
    return abs(key(a) - key(b))


def log10(x):
    return D(x).log10()


def p10(e):
    return (D(10) ** e)


def to_dbm(unit, x, ref, k):
    x = D(x)
    if unit == "dbm": return x
    if unit == "dbmv": return x - DBMV
    if unit in ("dbuv", "fielddb"): return x - DBUV
    if unit == "dbref": return x + D(ref)
    if unit == "db73": return x - OFF73
    if unit in ("volt", "field"): return D(-1000000) if x <= 0 else 20 * log10(x) + VOLT
    if unit == "watt": return D(-1000000) if x <= 0 else 10 * log10(x) + 30
    if unit == "pd": return D(-1000000) if x <= 0 else 20 * log10((x * Z0).sqrt()) + VOLT
    if unit == "pct": return D(-1000000) if x <= 0 else k * log10(x / 100) + D(ref)


def from_dbm(unit, lv, ref, k):
    if unit == "dbm": return lv
    if unit == "dbmv": return lv + DBMV
    if unit in ("dbuv", "fielddb"): return lv + DBUV
    if unit == "dbref": return lv - D(ref)
    if unit == "db73": return lv + OFF73
    if unit in ("volt", "field"): return p10((lv - VOLT) / 20)
    if unit == "watt": return p10((lv - 30) / 10)
    if unit == "pd": return p10((lv - VOLT) / 20) ** 2 / Z0
    if unit == "pct": return 100 * p10((lv - D(ref)) / k)


class ConversionTest(unittest.TestCase):
    def check(self, value, frm, to, ref=0.0, ref_code=22, expect=None):
        got = conv(value, CODE.get(frm, frm), ref_code, ref, 0, CODE.get(to, to))
        if expect is None:
            k = 10 if ref_code in (4, 37) else 20
            expect = float(from_dbm(to, to_dbm(frm, value, ref, k), ref, k))
        self.assertLessEqual(ulps(got, expect), 1, f"{value} {frm}->{to}: {got!r} vs {expect!r}")

    def test_documented_values(self):
        self.check(-50.0, "dbm", "dbuv", expect=56.98970004336019)
        self.check(1.0, "volt", "dbm", expect=13.010299956639813)
        self.check(0.0, "volt", "dbm", expect=-1000000.0)
        self.check(100.0, "pct", "dbm", ref=-20.0, expect=-20.0)
        self.check(10.0, "pct", "dbm", ref=-20.0, expect=-40.0)
        self.check(3.0, "dbref", "dbm", ref=10.0, expect=13.0)

    def test_every_supported_pair_within_one_ulp(self):
        level = ["dbm", "dbmv", "dbuv", "volt", "watt"]
        field = ["fielddb", "db73", "field", "pd"]
        rel = ["dbref", "pct"]
        # values away from zero results, where a relative ULP says nothing
        samples = {"volt": [3e-6, 0.5, 3.0], "watt": [1e-9, 0.25, 2.0], "field": [1e-5, 0.7],
                   "pd": [1e-8, 0.3], "pct": [0.5, 40.0, 250.0]}
        units = level + field + rel
        for a in units:
            for b in units:
                if a == b or (a in rel and b in field) or (a in field and b in rel):
                    continue
                for x in samples.get(a, [-73.25, 0.0, 12.5]):
                    for ref, ref_code in ((-20.0, 22), (7.5, 4)):
                        with self.subTest(a=a, b=b, x=x, ref_code=ref_code):
                            if (a, b) == ("dbref", "pct"):
                                self.check(x, a, b, ref, ref_code, float(100 * p10(D(x) / 20)))
                            elif (a, b) == ("pct", "dbref"):
                                self.check(x, a, b, ref, ref_code, float(20 * log10(D(x) / 100)))
                            else:
                                self.check(x, a, b, ref, ref_code)

    def test_non_positive_linear_values(self):
        for unit in ("volt", "watt", "field", "pd"):
            self.check(-1.0, unit, "dbm", expect=-1000000.0)
        self.check(0.0, "pct", "dbref", expect=-1000000.0)
        self.check(-5.0, "pct", "dbm", ref=3.0, expect=-1000000.0)

    def test_missing_values_and_units(self):
        self.assertEqual(conv(NO_VALUE, 22, 22, 0.0, 0, 24), NO_VALUE)
        self.assertEqual(conv(NO_VALUE, 22, 22, 0.0, 0, 22), NO_VALUE)
        self.assertEqual(conv(5.0, 0, 22, 0.0, 0, 22), NO_VALUE)
        self.assertEqual(conv(5.0, 22, 22, 0.0, 0, 0), NO_VALUE)
        # codes outside the table or of the same inner unit stay as they are
        self.assertEqual(conv(5.0, 5, 22, 0.0, 0, 6), 5.0)
        self.assertEqual(conv(5.0, 24, 22, 0.0, 0, 24 + 256), 5.0)
        self.assertEqual(conv(-1.0, 1, 22, 0.0, 0, 1), -1.0)

    def test_pairs_without_conversion_give_no_value(self):
        self.assertEqual(conv(5.0, 25, 22, 0.0, 0, 29), NO_VALUE)
        self.assertEqual(conv(5.0, 31, 22, 0.0, 0, 14), NO_VALUE)
        self.assertEqual(conv(5.0, 22, 22, 0.0, 0, 27), NO_VALUE)

    def test_only_low_bytes_count(self):
        self.assertEqual(conv(-50.0, 22 + 0x100, 22, 0.0, 0x7777, 24 + 0x4400), 56.98970004336019)


if __name__ == "__main__":
    unittest.main()
