#!/usr/bin/python3
"""libVoxlin judged from outside C++: ctypes calls of the exported functions."""
import ctypes
import os
import re
import struct
import unittest

BIN = os.environ.get("LUMIVO_BIN_DIR", "build/bin")
SOURCE = os.environ.get("LUMIVO_SOURCE_DIR", ".")
lib = ctypes.CDLL(os.path.join(BIN, "libVoxlin.so"))

Arg = ctypes.c_size_t
P = ctypes.c_char_p
lib.LngGetStr.argtypes = [ctypes.c_uint32, P]
lib.LngGetStr1Arg.argtypes = [ctypes.c_uint32, P, Arg]
lib.LngGetStr2Arg.argtypes = [ctypes.c_uint32, P, Arg, Arg]
lib.LngGetStr3Arg.argtypes = [ctypes.c_uint32, P, Arg, Arg, Arg]
lib.LngGetStrArgs.argtypes = [ctypes.c_uint32, P] + [Arg] * 10
for fn in (lib.LngGetStr, lib.LngGetStr1Arg, lib.LngGetStr2Arg, lib.LngGetStr3Arg, lib.LngGetStrArgs):
    fn.restype = ctypes.c_void_p
I32P = ctypes.POINTER(ctypes.c_int32)
lib.LngGetCtrlSize.argtypes = [ctypes.c_uint32, I32P, I32P, I32P, I32P]
lib.LngGetCtrlSize.restype = ctypes.c_int16
lib.VbLoad.argtypes = []
lib.VbLoad.restype = None

# Ids of the shipped table, as ranges (first, last, step).
SHIPPED = [
    (8000, 8000, 1), (10002, 10004, 1), (10006, 10006, 1), (10009, 10009, 1), (10011, 10014, 1),
    (10100, 10109, 1), (10201, 10202, 1), (10302, 10303, 1), (10402, 10403, 1), (10405, 10405, 1),
    (10408, 10408, 1), (10410, 10410, 1), (10412, 10412, 1), (10414, 10414, 1), (10416, 10416, 1),
    (10418, 10419, 1), (10421, 10435, 1), (10437, 10438, 1), (10440, 10440, 1), (10442, 10442, 1),
    (10444, 10444, 1), (10447, 10448, 1), (10450, 10451, 1), (10502, 10503, 1), (10505, 10505, 1),
    (10507, 10507, 1), (10510, 10510, 1), (10512, 10514, 1), (10516, 10516, 1), (10518, 10519, 1),
    (10600, 10603, 1), (10705, 10733, 2), (10741, 10741, 1), (10743, 10744, 1), (10746, 10748, 1),
    (10750, 10753, 1), (10755, 10758, 1), (10760, 10763, 1), (10765, 10768, 1), (10770, 10773, 1),
    (10775, 10786, 1), (10788, 10791, 1), (10793, 10804, 1), (10806, 10806, 1), (10808, 10824, 1),
    (10826, 10967, 1), (11000, 11009, 1), (11402, 11403, 1), (11405, 11405, 1), (11407, 11407, 1),
    (11410, 11410, 1), (11412, 11413, 1), (11415, 11416, 1), (11418, 11420, 1), (11501, 11514, 1),
    (11601, 11607, 1), (11702, 11703, 1), (11705, 11705, 1), (11708, 11712, 1), (11802, 11806, 1),
    (11900, 11998, 2), (12000, 12001, 1), (12402, 12410, 1), (12412, 12412, 1), (12415, 12417, 1),
    (12419, 12419, 1), (12433, 12441, 1), (12443, 12502, 1), (12700, 12900, 1), (13100, 13106, 1),
    (13110, 13113, 1), (13202, 13203, 1), (13205, 13205, 1), (13207, 13207, 1), (13210, 13210, 1),
    (13212, 13212, 1), (13214, 13214, 1), (13216, 13218, 1), (13302, 13303, 1), (13305, 13305, 1),
    (13307, 13307, 1), (13311, 13311, 1), (13313, 13314, 1), (13316, 13317, 1), (13319, 13320, 1),
    (13322, 13323, 1), (13325, 13326, 1), (13328, 13330, 1), (13332, 13333, 1), (13335, 13335, 1),
    (13338, 13339, 1), (13341, 13341, 1), (13343, 13343, 1), (13345, 13345, 1), (13347, 13347, 1),
    (13349, 13353, 1), (13402, 13403, 1), (13405, 13405, 1), (13407, 13407, 1), (13410, 13410, 1),
    (13412, 13413, 1), (13415, 13415, 1), (13417, 13417, 1), (13500, 13507, 1), (13601, 13601, 1),
    (13603, 13605, 1), (13607, 13607, 1), (13609, 13609, 1), (13801, 13802, 1), (13804, 13805, 1),
    (13807, 13808, 1), (13810, 13811, 1), (13813, 13814, 1), (13816, 13817, 1), (13819, 13821, 1),
    (13823, 13825, 1), (13827, 13828, 1), (13830, 13831, 1), (13833, 13834, 1), (13836, 13838, 1),
    (13840, 13841, 1), (13843, 13844, 1), (13846, 13847, 1), (13849, 13850, 1), (13852, 13853, 1),
    (13855, 13856, 1), (13858, 13859, 1), (13861, 13862, 1), (13864, 13865, 1), (14002, 14004, 1),
    (14006, 14014, 1), (14100, 14113, 1), (14115, 14164, 1), (14300, 14304, 1), (14400, 14400, 1),
    (14500, 14501, 1),
]
SHIPPED_IDS = {i for a, b, step in SHIPPED for i in range(a, b + 1, step)}


def bstr_bytes(ptr):
    """The ANSI bytes of a BSTR: the 4-byte byte count stands before the text."""
    assert ptr, "null BSTR"
    (length,) = struct.unpack("<I", ctypes.string_at(ptr - 4, 4))
    data = ctypes.string_at(ptr, length + 2)
    assert data[length:] == b"\0\0", "BSTR without its terminator"
    return data[:length]


def unescape(value):
    """The table file's escapes, read independently of the build's generator."""
    out = bytearray()
    parts = re.split(r"(\\x[0-9A-Fa-f]{2}|\\.)", value)
    for part in parts:
        if part.startswith("\\x") and len(part) == 4:
            out.append(int(part[2:], 16))
        elif part.startswith("\\") and len(part) == 2:
            out += {"n": b"\n", "r": b"\r", "t": b"\t", "\\": b"\\"}[part[1]]
        else:
            out += part.encode("cp1252")
    return bytes(out)


def tsv_texts():
    """The table file as the library should carry it: id -> Windows-1252 bytes."""
    out = {}
    with open(os.path.join(SOURCE, "support/strings/strings.tsv"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")  # id, an optional name, the text
            out[int(fields[0])] = unescape(fields[-1])
    return out


class LookUp(unittest.TestCase):
    def test_library_check_entry_leaves_the_texts_served(self):
        # The program's library check calls it, then looks texts up through the same handle.
        before = [bstr_bytes(lib.LngGetStr(i, b"dflt")) for i in (12705, 10828, 11800)]
        lib.VbLoad()
        lib.VbLoad()
        self.assertEqual([bstr_bytes(lib.LngGetStr(i, b"dflt")) for i in (12705, 10828, 11800)], before)
        self.assertEqual(before[0], b"%s  library not found.")

    def test_library_not_found_text(self):
        self.assertEqual(bstr_bytes(lib.LngGetStr(12705, b"")), b"%s  library not found.")
        abc = ctypes.create_string_buffer(b"ABC")
        self.assertEqual(bstr_bytes(lib.LngGetStr1Arg(12705, b"", ctypes.addressof(abc))),
                         b"ABC  library not found.")

    def test_missing_id_gives_default_byte_for_byte(self):
        default = b"D\xe9faut \xb0 %s @5 \x80"
        for ident in (0, 11800, 14502, 65535, 0xFFFFFFFF):
            self.assertEqual(bstr_bytes(lib.LngGetStr(ident, default)), default)
            # unformatted, whatever the arguments
            self.assertEqual(bstr_bytes(lib.LngGetStr1Arg(ident, default, 0)), default)
        self.assertEqual(bstr_bytes(lib.LngGetStr(11800, b"")), b"")
        self.assertEqual(bstr_bytes(lib.LngGetStr(11800, None)), b"")

    def test_scan_finds_exactly_the_shipped_ids_with_the_table_texts(self):
        self.assertEqual(len(SHIPPED_IDS), 899)
        sentinel = b"\x01no such text\x02"
        found = {}
        for ident in range(0, 65536):
            got = bstr_bytes(lib.LngGetStr(ident, sentinel))
            if got != sentinel:
                found[ident] = got
        self.assertEqual(set(found), SHIPPED_IDS)
        self.assertEqual(found, tsv_texts())

    def test_telling_rows(self):
        rows = {8000: b"ENU", 11804: b"QV", 11805: b"NO", 11806: b"Portable Receiver",
                12827: b"File I/O Unspecified Exception %s", 13100: b"OK", 14118: b"dBm",
                14146: b"dBuV", 10421: b"Start connecting to ", 14301: b"  ", 14125: b"\xb0",
                12704: b"Communication error:\nTime out waiting for response from @3."}
        for ident, expected in rows.items():
            self.assertEqual(bstr_bytes(lib.LngGetStr(ident, b"?")), expected, ident)


class FileVersion(unittest.TestCase):
    def test_library_file_carries_its_version(self):
        with open(os.path.join(BIN, "libVoxlin.so"), "rb") as f:
            data = f.read()
        marker = b"Lumivo-FileVer1\0"
        at = data.find(marker)
        self.assertGreaterEqual(at, 0)
        numbers = struct.unpack("<8H", data[at + 16:at + 32])
        self.assertEqual(numbers, (4, 3, 0, 0, 4, 3, 0, 0))


class Formatting(unittest.TestCase):
    def word(self, s):
        buf = ctypes.create_string_buffer(s)
        self.keep.append(buf)
        return ctypes.addressof(buf)

    def setUp(self):
        self.keep = []

    def test_argument_counts(self):
        self.assertEqual(bstr_bytes(lib.LngGetStr2Arg(12749, b"", self.word(b"1"), self.word(b"1023"))),
                         b"You must specify a number between 1 and 1023.")
        self.assertEqual(bstr_bytes(lib.LngGetStr3Arg(12895, b"", self.word(b"4"), self.word(b"7"), 0)),
                         b"Equal frequency at rows 4 and 7")
        args = [self.word(b"p%d" % k) for k in range(10)]
        self.assertEqual(bstr_bytes(lib.LngGetStrArgs(10102, b"", *args)),
                         b"Printing page p0 of p1. Please wait ...")

    def test_output_limit(self):
        long_arg = self.word(b"x" * 5000)
        out = bstr_bytes(lib.LngGetStr1Arg(12705, b"", long_arg))
        self.assertEqual(len(out), 1023)
        self.assertEqual(set(out), {ord("x")})

    def test_default_is_never_formatted(self):
        self.assertEqual(bstr_bytes(lib.LngGetStr1Arg(11800, b"%s%s%s%s", 0)), b"%s%s%s%s")


class CtrlSize(unittest.TestCase):
    def call(self, ident):
        vals = [ctypes.c_int32(-777) for _ in range(4)]
        n = lib.LngGetCtrlSize(ident, *[ctypes.byref(v) for v in vals])
        return n, [v.value for v in vals]

    def test_missing_text_gives_zero_and_leaves_outputs(self):
        self.assertEqual(self.call(20705), (0, [-777] * 4))
        self.assertEqual(self.call(11800), (0, [-777] * 4))

    def test_numbers_read_from_a_text(self):
        self.assertEqual(self.call(10828), (1, [150, -777, -777, -777]))  # "150 Hz"
        self.assertEqual(self.call(12705), (0, [-777] * 4))


if __name__ == "__main__":
    unittest.main(verbosity=2)
