"""The memory list family and the frame, judged from outside C++ through ctypes."""
import ctypes
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dorvane_lib import (Calls, FolderCase, body, boolean, collection, enum, f64, list_file, load,  # noqa: E402
                         tc, u32, wstr)

lib = load()
c = Calls(lib)

VFO_DEFAULTS = dict(frequency=0.0, demodulation=0, bandwidth=0, attenuator=0, afc=0, squelch=0,
                    squelch_level=0.0, antenna=0, df_squelch_mode=0, df_squelch_level=10.0,
                    df_time=0.1, span=12, step=23, df_bandwidth=19)


def vfo_body(v):
    return body([(0, f64(v["frequency"])), (1, enum(v["demodulation"])), (2, enum(v["bandwidth"])),
                 (3, enum(v["attenuator"])), (4, enum(v["afc"])), (5, enum(v["squelch"])),
                 (6, f64(v["squelch_level"])), (7, u32(v["antenna"])), (15, enum(v["df_squelch_mode"])),
                 (16, f64(v["df_squelch_level"])), (17, f64(v["df_time"])), (18, enum(v["span"])),
                 (19, enum(v["step"])), (20, u32(v["df_bandwidth"]))])


def entry_body(used, name, suppressed, vfo):
    return body([(0, boolean(used)), (1, wstr(name)), (2, boolean(suppressed)), (3, tc(17) + vfo_body(vfo))])


def memory_file(name, description, entries, lines):
    return list_file(body([(0, wstr(name)), (1, wstr(description)),
                           (100, collection(len(entries), 17, entries)),
                           (101, collection(len(lines), 7, [struct.pack("<I", n) for n in lines]))]))


def stage(frequency=100e6, demodulation=0, bandwidth=3, squelch_level=0.0, antenna=0, df_mode=0,
          df_level=10.0, df_time=0.1, span=12, step=23, df_bw=19, name="m", suppressed=0):
    c.MemorySetFrequency(frequency)
    c.MemorySetDemodulation(demodulation)
    c.MemorySetBandWidth(bandwidth)
    c.MemorySetSquelchLevel(squelch_level)
    c.MemorySetAntennaNumber(antenna)
    c.MemorySetDfSquelchSetting(df_mode)
    c.MemorySetDfSquelchLevel(df_level)
    c.MemorySetDfMeasurementTime(df_time)
    c.MemorySetFrequencySpan(span)
    c.MemorySetDfStep(step)
    c.MemorySetReserved1(df_bw)
    c.MemorySetDescription(name)
    c.MemorySetSuppressed(suppressed)


def line_order():
    return [c.MemoryGetMemItemNumber(i)[1] for i in range(1024)]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def last_text():
    return c.GetExceptionStringQV()[1]


class Frame(unittest.TestCase):
    def test_00_fresh_library(self):
        self.assertEqual(c.GetExceptionStringQV(), (0, ""))
        self.assertEqual([c.MemoryListItemIsInUse(i) for i in range(1024)], [(0, 0)] * 1024)
        self.assertEqual(c.MemoryGetDescription(5), (0, "Memory_0005"))
        self.assertEqual(c.MemoryGetDescription(1023), (0, "Memory_1023"))
        self.assertEqual(line_order(), list(range(1024)))
        self.assertEqual(c.MemoryListGetName(), (0, ""))

    def test_version_and_probe(self):
        self.assertEqual(c.GetQvFwVersion(err_in=5), (0, "5.40.0000"))

    def test_combination_checks(self):
        cases = [
            (lib.CheckBandwidthAndDemodulation, 3, 4, 1), (lib.CheckBandwidthAndDemodulation, 0, 4, 0),
            (lib.CheckBandwidthAndDemodulation, 9, 4, 0), (lib.CheckBandwidthAndDemodulation, 7, 2, 0),
            (lib.CheckBandwidthAndDemodulation, 15, 8, 1), (lib.CheckBandwidthAndDemodulation, 16, 0, 0),
            (lib.CheckBandwidthAndDemodulation, -1, 0, 0), (lib.CheckBandwidthAndDemodulation, 0, 9, 0),
            (lib.CheckAutoFreqControlAndDemodulation, 0, 4, 1), (lib.CheckAutoFreqControlAndDemodulation, 1, 5, 1),
            (lib.CheckAutoFreqControlAndDemodulation, 1, 2, 0), (lib.CheckAutoFreqControlAndDemodulation, 2, 0, 0),
            (lib.CheckIfPanSpanAndIfPanStep, 0, 11, 1), (lib.CheckIfPanSpanAndIfPanStep, 0, 12, 0),
            (lib.CheckIfPanSpanAndIfPanStep, 12, 21, 1), (lib.CheckIfPanSpanAndIfPanStep, 12, 20, 0),
            (lib.CheckIfPanSpanAndIfPanStep, 13, 21, 0), (lib.CheckIfPanSpanAndIfPanStep, -1, 0, 0),
        ]
        for fn, a, b, want in cases:
            self.assertEqual(fn(a, b), want, (fn.__name__, a, b))

    def test_limits(self):
        doubles = {"GetMinFrequencyApplication": 0.0, "GetMaxFrequencyApplication": 99999999999.0,
                   "GetMinAntennaConverterOffset": -99999999990.0, "GetMaxAntennaConverterOffset": 99999999990.0,
                   "GetMinSquelchLevel": -30.0, "GetMaxSquelchLevel": 110.0, "GetMinDfSquelchLevel": -50.0,
                   "GetMaxDfSquelchLevel": 110.0, "GetMinDfMeasTimeInSec": 0.1, "GetMaxDfMeasTimeInSec": 10.0,
                   "GetMinKFactorLevel": -99.9000015258789, "GetMaxKFactorLevel": 99.9000015258789,
                   "GetMinNorthOffset": 0.0, "GetMaxNorthOffset": 359.9}
        shorts = {"GetMinAntennaNr": 0, "GetMaxAntennaNr": 99, "GetMaxAntennasIncluded": 9,
                  "GetMinAntennaBitPattern": 0, "GetMaxAntennaBitPattern": 3, "GetMinAntennaCode": 0,
                  "GetMaxAntennaCode": 512, "GetMinMemoryNr": 0, "GetMaxMemoryNr": 1023}
        for name, want in list(doubles.items()) + list(shorts.items()):
            err, value = getattr(c, name)()
            self.assertEqual(err, 0, name)
            if name in doubles:
                self.assertAlmostEqual(value, want, delta=abs(want) * 1e-15, msg=name)
            else:
                self.assertEqual(value, want, name)


class MemorySetData(unittest.TestCase):
    def setUp(self):
        self.assertEqual(c.MemoryListClear(), (0, None))

    def test_validation_codes(self):
        cases = [
            ("index 1024", dict(), 1024, 30, None),
            ("index -1", dict(), -1, 30, None),
            ("frequency 5000", dict(frequency=5000.0), 1, 33, None),
            ("10 ULPs below 9000", dict(frequency=8999.999999999982), 1, 0, None),
            ("11 ULPs below 9000", dict(frequency=8999.99999999998), 1, 33, None),
            ("highest frequency", dict(frequency=107499999990.0), 1, 0, None),
            ("one Hz above", dict(frequency=107499999991.0), 1, 33, None),
            ("bandwidth 0 with ISB", dict(bandwidth=0, demodulation=4), 1, 43, None),
            ("bandwidth 3 with ISB", dict(bandwidth=3, demodulation=4), 1, 0, None),
            ("bandwidth 9 with ISB", dict(bandwidth=9, demodulation=4), 1, 43, None),
            ("demodulation past the table", dict(demodulation=9), 1, 43, None),
            ("squelch 10 ULPs below -30", dict(squelch_level=-30.000000000000036), 1, 0, None),
            ("squelch -30.1", dict(squelch_level=-30.1), 1, 36, None),
            ("bad frequency and squelch", dict(frequency=1.0, squelch_level=500.0), 1, 33, None),
            ("antenna 100", dict(antenna=100), 1, 40, None),
            ("antenna -1", dict(antenna=-1), 1, 40, None),
            ("DF squelch mode -1", dict(df_mode=-1), 1, 0, None),
            ("DF squelch mode 3", dict(df_mode=3), 1, 7, "DF squelch mode out of range"),
            ("DF squelch level", dict(df_level=-51.0), 1, 7, "DF squelch level out of range"),
            ("DF time", dict(df_time=10.5), 1, 7, "DF measurement time out of range"),
            ("span 13", dict(span=13), 1, 7, "Frequency Span out of range"),
            ("step 40", dict(step=40), 1, 7, "Df Step out of range"),
            ("span 0 step 12", dict(span=0, step=12), 1, 43, None),
            ("span 12 step 21", dict(span=12, step=21), 1, 0, None),
            ("span 12 step 20", dict(span=12, step=20), 1, 43, None),
            ("negative span", dict(span=-1, step=0), 1, 43, None),
            ("DF bandwidth 32", dict(df_bw=32), 1, 0, None),
            ("DF bandwidth 33", dict(df_bw=33), 1, 7, "Df Bw out of range"),
        ]
        for what, values, index, code, text in cases:
            c.MemoryListClear()
            stage(**values)
            self.assertEqual(c.MemorySetData(index)[0], code, what)
            if 0 <= index < 1024:
                self.assertEqual(c.MemoryListItemIsInUse(index)[1], 1 if code == 0 else 0, what)
            if text:
                self.assertEqual(last_text(), text, what)

    def test_failure_then_correction_stores(self):
        stage(frequency=5000.0)
        self.assertEqual(c.MemorySetData(3)[0], 33)
        c.MemorySetFrequency(6e6)
        self.assertEqual(c.MemorySetData(3)[0], 0)
        self.assertEqual(c.MemoryGetFrequency(3), (0, 6e6))

    def test_row_fields_round_trip(self):
        stage(frequency=433.92e6, demodulation=6, bandwidth=12, squelch_level=-12.5, antenna=42, df_mode=2,
              df_level=-50.0, df_time=2.5, span=11, step=30, df_bw=7, name="X" * 40, suppressed=5)
        c.MemorySetAttenuatorSetting(1)
        c.MemorySetAFCSetting(1)
        c.MemorySetSquelchSetting(1)
        c.MemorySetReserved2(77)
        c.MemorySetReserved3(-5)
        self.assertEqual(c.MemorySetData(12)[0], 0)
        lib.VbLoad()  # the program's library check, at any time: the list and the staging record stay
        want = {"MemoryListItemIsInUse": 1, "MemoryGetSuppressed": 1, "MemoryGetFrequency": 433.92e6,
                "MemoryGetDemodulation": 6, "MemoryGetBandWidth": 12, "MemoryGetAttenuatorSetting": 1,
                "MemoryGetAFCSetting": 1, "MemoryGetSquelchSetting": 1, "MemoryGetSquelchLevel": -12.5,
                "MemoryGetAntennaNumber": 42, "MemoryGetDfSquelchSetting": 2, "MemoryGetDfSquelchLevel": -50.0,
                "MemoryGetDfMeasurementTime": 2.5, "MemoryGetFrequencySpan": 11, "MemoryGetDfStep": 30,
                "MemoryGetReserved1": 7, "MemoryGetReserved2": 77, "MemoryGetReserved3": -5,
                "MemoryGetDescription": "X" * 32}
        for name, value in want.items():
            self.assertEqual(getattr(c, name)(12, err_in=9), (0, value), name)
        # The staging record carries over: the next row needs only what changes.
        c.MemorySetFrequency(1e6)
        self.assertEqual(c.MemorySetData(13)[0], 0)
        self.assertEqual(c.MemoryGetDfStep(13), (0, 30))

    def test_bad_index_getters(self):
        for name in ("MemoryGetFrequency", "MemoryListItemIsInUse", "MemoryGetReserved1"):
            self.assertEqual(getattr(c, name)(1024), (30, -77), name)
            self.assertEqual(getattr(c, name)(-1), (30, -77), name)
        self.assertEqual(c.MemoryGetDescription(1024), (30, None))
        self.assertEqual(c.MemoryGetData(-1), (30, None))
        self.assertEqual(c.MemoryGetData(1023), (0, None))
        self.assertEqual(c.MemoryGetMemItemNumber(1024), (30, -77))

    def test_list_texts(self):
        self.assertEqual(c.MemoryListSetName("N" * 40), (0, None))
        self.assertEqual(c.MemoryListGetName(), (0, "N" * 32))
        self.assertEqual(c.MemoryListSetName(None), (4, None))
        self.assertEqual(c.MemoryListGetName(), (0, ""))
        self.assertEqual(c.MemoryListSetDescription(b"Caf\xe9 \x80"), (0, None))
        self.assertEqual(c.MemoryListGetDescription(), (0, "Café €"))
        self.assertEqual(c.MemoryListSetDescription(None), (0, None))
        self.assertEqual(c.MemoryListGetDescription(), (0, ""))
        self.assertEqual(c.MemoryListGetMaxNumberOfItems(), (0, 1024))


class MemorySort(unittest.TestCase):
    def setUp(self):
        c.MemoryListClear()
        for index, freq, name in ((3, 5e6, "b"), (5, 1e6, "c"), (9, 5e6, "a")):
            stage(frequency=freq, name=name)
            self.assertEqual(c.MemorySetData(index)[0], 0)

    def test_orders(self):
        self.assertEqual(c.MemoryListSort(3), (0, None))
        self.assertEqual(line_order()[:4], [5, 3, 9, 0])
        c.MemoryListSort(1)
        c.MemoryListSort(6)
        self.assertEqual(line_order()[:5], [5, 3, 9, 0, 1])
        c.MemoryListSort(5)
        self.assertEqual(line_order()[:4], [9, 3, 5, 0])
        c.MemoryListSort(4)
        self.assertEqual(line_order()[:4], [9, 3, 5, 0])  # stable: 9 stays before 3
        c.MemoryListSort(2)
        self.assertEqual(line_order(), list(range(1023, -1, -1)))

    def test_unknown_and_zero_types(self):
        c.MemoryListSort(3)
        before = line_order()
        self.assertEqual(c.MemoryListSort(7), (76, None))
        self.assertEqual(c.MemoryListSort(-1), (76, None))
        self.assertEqual(c.MemoryListSort(0, err_in=3), (0, None))
        self.assertEqual(line_order(), before)


class MemoryFiles(FolderCase):
    def setUp(self):
        super().setUp()
        c.MemoryListClear()
        c.MemoryListSetName("")
        c.MemoryListSetDescription("")

    def expected_default_entries(self):
        return [entry_body(False, "Memory_%04d" % i, False, VFO_DEFAULTS) for i in range(1024)]

    def test_saved_bytes_match_the_format(self):
        c.MemoryListSetName("Liste €")
        c.MemoryListSetDescription("d")
        stage(frequency=123.5e6, demodulation=1, bandwidth=4, name="Ärger", suppressed=1, span=5, step=6, df_bw=3)
        c.MemorySetReserved2(9)
        self.assertEqual(c.MemorySetData(2)[0], 0)
        self.assertEqual(c.MemoryListSort(4)[0], 0)
        path = self.path("a.memlst")
        self.assertEqual(c.MemoryListSaveFile(path), (0, None))
        entries = self.expected_default_entries()
        vfo = dict(VFO_DEFAULTS, frequency=123.5e6, demodulation=1, bandwidth=4, span=5, step=6, df_bandwidth=3)
        entries[2] = entry_body(True, "Ärger", True, vfo)
        lines = [2] + [i for i in range(1024) if i != 2]
        want = memory_file("Liste €", "d", entries, lines)
        got = read(path)
        start = (bytes.fromhex("0f06000000") + b"Zephra" + bytes.fromhex("0f06000000") + b"Norvik" + b"\x11"
                 + b"\x00\x10\x09\x00\x00\x00Liste \xe2\x82\xac")
        self.assertEqual(got[:len(start)], start)
        self.assertEqual(got, want)
        self.assertEqual([n for n in os.listdir(self.folder)], ["a.memlst"])  # no temporary left

        # Loaded back: the same rows, order and texts; reserved 2 and 3 come back as 1.
        c.MemoryListClear()
        c.MemoryListSetName("other")
        self.assertEqual(c.MemoryListLoadFile(path), (0, None))
        self.assertEqual(c.MemoryListGetName(), (0, "Liste €"))
        self.assertEqual(c.MemoryGetDescription(2), (0, "Ärger"))
        self.assertEqual(c.MemoryGetFrequency(2), (0, 123.5e6))
        self.assertEqual(c.MemoryGetReserved2(2), (0, 1))
        self.assertEqual(line_order(), lines)
        self.assertEqual(c.MemoryListSaveFile(path), (0, None))
        self.assertEqual(read(path), want)

    def test_header_failures_leave_the_list(self):
        c.MemoryListSetName("kept")
        stage()
        c.MemorySetData(0)
        body_ = body([(0, wstr("new"))])
        cases = [
            ("other first string", b"\x0f\x06\x00\x00\x00zephra" + body_, 54, "File not recognized as an Zephra file"),
            ("longer first string", b"\x0f\x07\x00\x00\x00Zephra " + body_, 54, None),
            ("first value not a byte string", b"\x10\x06\x00\x00\x00Zephra", 52, "Unexpected type found in the source"),
            ("object type missing", list_file(b"")[:-1] + b"\x12", 52, None),
            ("empty file", b"", 54, "Error reading from stream"),
        ]
        for what, data, code, text in cases:
            self.assertEqual(c.MemoryListLoadFile(self.write("x.memlst", data)), (code, None), what)
            if text:
                self.assertEqual(last_text(), text, what)
            self.assertEqual(c.MemoryListGetName(), (0, "kept"), what)
            self.assertEqual(c.MemoryListItemIsInUse(0), (0, 1), what)
        self.assertEqual(c.MemoryListLoadFile(self.path("missing.memlst")), (54, None))
        self.assertEqual(last_text(), "Error opening file for reading")
        self.assertEqual(c.MemoryListLoadFile(None), (54, None))
        self.assertEqual(c.MemoryListLoadFile(self.folder), (54, None))

    def test_lenient_reading(self):
        entries = [entry_body(True, "e%d" % i, False, dict(VFO_DEFAULTS, frequency=1e6 * (i + 1))) for i in range(10)]
        cases = [
            ("other creator and trailing bytes",
             list_file(body([(0, wstr("n")), (100, collection(0, 17, []))]), creator=b"") + b"junk"),
            ("ten entries, no line index", list_file(body([(0, wstr("n")), (100, collection(10, 17, entries))]))),
        ]
        for what, data in cases:
            c.MemoryListClear()
            c.MemoryListSort(2)
            self.assertEqual(c.MemoryListLoadFile(self.write("x.memlst", data)), (0, None), what)
            self.assertEqual(c.MemoryListGetName(), (0, "n"), what)
        self.assertEqual(c.MemoryGetDescription(9), (0, "e9"))
        self.assertEqual(c.MemoryListItemIsInUse(10), (0, 0))
        self.assertEqual(c.MemoryGetDescription(10), (0, ""))
        self.assertEqual(line_order(), list(range(1023, -1, -1)))  # kept from before the load

    def test_short_and_wild_line_index(self):
        lines = [7, 1, 5000, 3, 2]
        data = list_file(body([(100, collection(0, 17, [])),
                               (101, collection(5, 7, [struct.pack("<I", n) for n in lines]))]))
        self.assertEqual(c.MemoryListLoadFile(self.write("x.memlst", data)), (0, None))
        self.assertEqual(line_order(), lines + [0] * 1019)
        # The value past the table is reported as stored; the row getters refuse it.
        self.assertEqual(c.MemoryGetMemItemNumber(2), (0, 5000))
        self.assertEqual(c.MemoryGetFrequency(5000), (30, -77))
        stage(frequency=2e6)
        c.MemorySetData(3)
        for sort_type in (3, 4, 5, 6):
            self.assertEqual(c.MemoryListSort(sort_type), (0, None))
        order = line_order()
        self.assertEqual(order[0], 3)
        self.assertLess(order.index(0), order.index(5000))  # ranked like an unused entry

    def test_foreign_members_are_read_and_dropped(self):
        # A foreign member beside the entries, a collection of objects: skipped whole.
        rows = collection(2, 17, [body([(0, f64(1e6)), (1, tc(12) + struct.pack("<f", 1.5)),
                                        (2, tc(12) + struct.pack("<f", 2.5))])] * 2)
        entry = entry_body(True, "kept", False, dict(VFO_DEFAULTS, frequency=2e6))
        data = list_file(body([(0, wstr("KF")), (1, wstr("desc")), (2, rows), (100, collection(1, 17, [entry]))]))
        self.assertEqual(c.MemoryListLoadFile(self.write("f.memlst", data)), (0, None))
        self.assertEqual(c.MemoryListGetDescription(), (0, "desc"))
        self.assertEqual(c.MemoryGetDescription(0), (0, "kept"))
        # A newer instrument's member 21 in the receiver settings is skipped, and lost on save.
        vfo = vfo_body(dict(VFO_DEFAULTS, frequency=3e6))[:-1] + bytes([21]) + f64(1.0) + b"\xff"
        entry = body([(0, boolean(True)), (1, wstr("new")), (2, boolean(False)), (3, tc(17) + vfo)])
        data = list_file(body([(100, collection(1, 17, [entry]))]))
        self.assertEqual(c.MemoryListLoadFile(self.write("n.memlst", data)), (0, None))
        self.assertEqual(c.MemoryGetFrequency(0), (0, 3e6))
        out = self.path("out.memlst")
        self.assertEqual(c.MemoryListSaveFile(out), (0, None))
        self.assertNotIn(bytes([21]) + f64(1.0), read(out))

    def test_cut_files_clear_the_list_and_never_crash(self):
        entries = self.expected_default_entries()
        entries[0] = entry_body(True, "used", False, dict(VFO_DEFAULTS, frequency=1e6))
        whole = memory_file("name", "desc", entries, list(range(1024)))
        header = len(list_file(b""))
        for cut in sorted(set([header + 1, header + 15, header + 40, len(whole) // 2, len(whole) - 1]
                              + list(range(header, len(whole), 997)))):
            stage()
            c.MemorySetData(7)
            self.assertEqual(c.MemoryListLoadFile(self.write("cut.memlst", whole[:cut])), (54, None), cut)
            self.assertEqual(c.MemoryListItemIsInUse(7), (0, 0), cut)
            self.assertEqual(c.MemoryGetDescription(7), (0, "Memory_0007"), cut)

    def test_hostile_counts_and_nesting(self):
        cases = [
            ("entry count 2^31", list_file(body([(100, tc(18) + struct.pack("<I", 2**31) + tc(17))])), 54),
            ("line count 2^30", list_file(body([(100, collection(0, 17, [])),
                                                (101, tc(18) + struct.pack("<I", 2**30) + tc(7))])), 54),
            ("1025 entries", list_file(body([(100, collection(1025, 17, [b"\xff"] * 1025))])), 54),
            ("1025 line values", list_file(body([(100, collection(0, 17, [])),
                                                 (101, collection(1025, 7, [struct.pack("<I", 0)] * 1025))])), 54),
            ("string of 4 GB", list_file(body([(0, tc(16) + struct.pack("<I", 0xFFFFFFFF))])), 54),
            ("deep foreign nesting", list_file(bytes([9]) + b"\x13\x11\x02" * 50000), 54),
            ("unknown type", list_file(bytes([9, 21]) + b"\xff"), 52),
            ("line values typed as double", list_file(body([(100, collection(0, 17, [])),
                                                            (101, collection(1, 13, [b"\0" * 8]))])), 52),
        ]
        for what, data, code in cases:
            self.assertEqual(c.MemoryListLoadFile(self.write("h.memlst", data))[0], code, what)

    def test_save_failures(self):
        good = self.path("keep.memlst")
        c.MemoryListSetName("one")
        self.assertEqual(c.MemoryListSaveFile(good), (0, None))
        before = read(good)
        cases = [
            ("folder missing", self.path("no/such/folder.memlst")),
            ("a folder", self.folder),
            ("empty path", ""),
        ]
        for what, path in cases:
            self.assertEqual(c.MemoryListSaveFile(path), (53, None), what)
            self.assertEqual(last_text(), "Error opening file for writing", what)
        self.assertEqual(c.MemoryListSaveFile(None), (53, None))
        os.chmod(good, 0o444)  # read-only: refused as before, never replaced
        self.assertEqual(c.MemoryListSaveFile(good), (53, None))
        os.chmod(good, 0o640)
        self.assertEqual(read(good), before)
        self.assertEqual(sorted(os.listdir(self.folder)), ["keep.memlst"])
        # A save keeps the file's permissions and writes through a link.
        os.symlink("keep.memlst", self.path("link.memlst"))
        c.MemoryListSetName("two")
        self.assertEqual(c.MemoryListSaveFile(self.path("link.memlst")), (0, None))
        self.assertTrue(os.path.islink(self.path("link.memlst")))
        self.assertNotEqual(read(good), before)
        self.assertEqual(os.stat(good).st_mode & 0o777, 0o640)
        # A name near the length limit saves: the temporary name beside it is short.
        self.assertEqual(c.MemoryListSaveFile(self.path("m" * 250)), (0, None))
        self.assertEqual(sorted(os.listdir(self.folder)), ["keep.memlst", "link.memlst", "m" * 250])
        # A new file gets the mode a plain create gives under the process umask, which stays as it was.
        old_mask = os.umask(0o027)
        try:
            self.assertEqual(c.MemoryListSaveFile(self.path("fresh.memlst")), (0, None))
            self.assertEqual(os.umask(0o027), 0o027)
        finally:
            os.umask(old_mask)
        self.assertEqual(os.stat(self.path("fresh.memlst")).st_mode & 0o777, 0o640)

    def test_ansi_path_becomes_a_utf8_file_name(self):
        path = os.path.join(self.folder, "M\xfcller.memlst")  # 'ü' is one byte in Windows-1252
        self.assertEqual(c.MemoryListSaveFile(path.encode("cp1252")), (0, None))
        self.assertTrue(os.path.exists(path.encode("utf-8")))
        self.assertEqual(c.MemoryListLoadFile(path.encode("cp1252")), (0, None))


if __name__ == "__main__":
    unittest.main()
