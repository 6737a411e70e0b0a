"""Correction-set exports of libDorvane judged from outside C++: files byte for byte, checksums,
round trips, and the arrays of records the editor exchanges with the library."""
import ctypes
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from dorvane_lib import FolderCase
from correction_ctypes import (LIB, PSA, AzimRec, CallerArray, HeaderRec, KFactorRec, ModIdentRec, OmniRec,
                               azimuth_block, bstr_text, build_set, caller_doubles, doubles, ident_block,
                               last_exception, module_block, parse_set, path_arg, points_block, records, seal)

EMPTY_IDENT = seal(struct.pack("<HHHH", 18300, 92, 0, 0) + b"\0" * 84)
OMNI_FREQS = [20e6 + i * (180e6 / 21) for i in range(22)]


def sample_bytes(name):
    """The example set as AntCorrCreateSampleBin lays it out, built independently."""
    blocks = [ident_block(),
              points_block(18310, 1, 3, 1, [(20e6, 10.0), (1e9, 13.0)]),
              points_block(18310, 2, 3, 1, [(20e6, 7.0), (1e9, 16.0)]),
              points_block(18320, 3, 3, 1, [(f, 10.0 + 15.0 * i) for i, f in enumerate(OMNI_FREQS)]),
              azimuth_block(15e6, [2.0 + 45 * i for i in range(8)]),
              azimuth_block(16e6, [1.0 + 90 * i for i in range(4)]),
              azimuth_block(17e6, [2.5 + 90 * i for i in range(4)]),
              azimuth_block(18e6, [3.0 + 90 * i for i in range(4)])]
    return build_set(blocks, part=4072 * 10000 + 9001, group3=2, hw=3, pidx=205, sn=100009016,
                     date=(2011 - 1980) * 512 + 6 * 32 + 8, readcode=32, testinstr=1245, name=name)


def get_rows(fn, rec_type):
    arr, used = PSA(), ctypes.c_int16(-1)
    assert fn(ctypes.byref(arr), ctypes.byref(used)) == 0
    return records(arr, rec_type), used.value


class CorrectionSetCase(FolderCase):
    def setUp(self):
        super().setUp()
        self.assertEqual(LIB.AntCorrCreateNew(), 0)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def load(self, path):
        return LIB.AntCorrLoadFile(path_arg(path))

    def save(self, path):
        return LIB.AntCorrSaveFile(path_arg(path))


class FileLayoutTest(CorrectionSetCase):
    def test_empty_set_is_written_byte_for_byte(self):
        self.assertEqual(self.save(self.path("empty.BIN")), 0)
        expected = build_set([EMPTY_IDENT, points_block(18310, 2, 3, 1, []), points_block(18310, 1, 3, 1, []),
                              points_block(18320, 3, 3, 1, [])], name=b"empty.BIN")
        data = self.read("empty.BIN")
        self.assertEqual(len(data), 44 + 92 + 3 * 16 + 4)
        self.assertEqual(data, expected)
        parse_set(data)

    def test_sample_set_is_written_byte_for_byte(self):
        self.assertEqual(LIB.AntCorrCreateSampleBin(path_arg(self.path("sample.bin"))), 0)
        data = self.read("sample.bin")
        self.assertEqual(data, sample_bytes(b"sample.bin"))
        self.assertEqual(struct.unpack_from("<I", data, 8)[0], len(data))
        self.assertEqual([b[0] for b in parse_set(data)], [2, 18300, 18310, 18310, 18320] + [18340] * 4)

    def test_sample_set_leaves_the_process_wide_set_alone(self):
        self.assertEqual(LIB.AntCorrCreateSampleBin(path_arg(self.path("s.bin"))), 0)
        self.assertEqual(get_rows(LIB.AntCorrGetKFactor, KFactorRec)[1], 0)
        self.assertEqual(LIB.AntCorrCreateSampleBin(path_arg("")), 0)
        self.assertEqual(LIB.AntCorrCreateSampleBin(None), 0)

    def test_sample_loads_and_saves_back_unchanged(self):
        LIB.AntCorrCreateSampleBin(path_arg(self.path("sample.bin")))
        self.assertEqual(self.load(self.path("sample.bin")), 0)
        rows, n = get_rows(LIB.AntCorrGetKFactor, KFactorRec)
        self.assertEqual(n, 2)
        self.assertEqual([(r.used, r.frequency, r.active, r.passive) for r in rows],
                         [(1, 20e6, 7.0, 10.0), (1, 1e9, 16.0, 13.0)])
        omni, n = get_rows(LIB.AntCorrGetOmniphase, OmniRec)
        self.assertEqual(n, 22)
        self.assertEqual([(r.frequency, r.value) for r in omni], [(f, 10.0 + 15 * i) for i, f in enumerate(OMNI_FREQS)])
        az, n = get_rows(LIB.AntCorrGetAzimuth, AzimRec)
        self.assertEqual([r.freq for r in az], [15e6, 16e6, 17e6, 18e6])
        self.assertEqual(doubles(az[0].values), [2.0 + 45 * i for i in range(8)])
        self.assertEqual(doubles(az[2].values), [2.5, 92.5, 182.5, 272.5])

        # The writer puts the active factors first, then the passive ones; everything else stays.
        self.assertEqual(self.save(self.path("again.bin")), 0)
        first = self.read("again.bin")
        blocks = parse_set(first)
        self.assertEqual(blocks[2][1], points_block(18310, 2, 3, 1, [(20e6, 7.0), (1e9, 16.0)]))
        self.assertEqual(blocks[3][1], points_block(18310, 1, 3, 1, [(20e6, 10.0), (1e9, 13.0)]))
        original = parse_set(sample_bytes(b"sample.bin"))
        self.assertEqual(blocks[1], original[1])
        self.assertEqual(blocks[4:], original[4:])
        self.assertEqual(blocks[0][1][12:], original[0][1][12:])  # module fields and name kept
        self.assertEqual(self.load(self.path("again.bin")), 0)
        self.assertEqual(self.save(self.path("third.bin")), 0)
        self.assertEqual(self.read("third.bin"), first)

    def test_failed_save_leaves_the_old_file(self):
        # A read-only set is refused and stays as it was, as a list file does.
        old = self.write("ro.bin", b"old contents")
        os.chmod(old, 0o444)
        self.assertEqual(self.save(old), 7)
        os.chmod(old, 0o640)
        self.assertEqual(self.read("ro.bin"), b"old contents")
        self.assertEqual(sorted(os.listdir(self.folder)), ["ro.bin"])
        # A save writes through a link and keeps the file's permissions.
        os.symlink("ro.bin", self.path("link.bin"))
        self.assertEqual(self.save(self.path("link.bin")), 0)
        self.assertTrue(os.path.islink(self.path("link.bin")))
        self.assertEqual(self.read("ro.bin")[:2], b"\x02\x00")
        self.assertEqual(os.stat(old).st_mode & 0o777, 0o640)
        # A name near the length limit still saves: the temporary name beside it is short.
        self.assertEqual(self.save(self.path("k" * 250)), 0)
        self.assertEqual(sorted(os.listdir(self.folder)), ["k" * 250, "link.bin", "ro.bin"])
        self.assertEqual(self.save(self.folder), 7)
        # A save that could not write its file leaves the module unnamed: the next save names it.
        self.assertEqual(LIB.AntCorrCreateNew(), 0)
        self.assertEqual(self.save(self.path("no/such/first.bin")), 7)
        self.assertEqual(self.save(self.path("second.bin")), 0)
        self.assertEqual(self.read("second.bin")[30:44], b"second.bin\0\0\0\0")
        self.assertEqual(self.save(""), 7)
        self.assertEqual(LIB.AntCorrSaveFile(None), 7)


class FileReadingTest(CorrectionSetCase):
    AF = [points_block(18310, 2, 3, 1, [(1e6, 1.0), (2e6, 2.0), (3e6, 3.0)]),
          points_block(18310, 1, 3, 1, [(1e6, -1.0), (2e6, -2.0), (3e6, -3.0)])]

    def kfactors(self):
        rows, n = get_rows(LIB.AntCorrGetKFactor, KFactorRec)
        return [(r.frequency, r.active, r.passive) for r in rows[:n]]

    def test_blocks_after_the_identification_block_are_optional(self):
        self.assertEqual(self.load(self.write("a.bin", build_set([ident_block()], end=False))), 0)
        self.assertEqual(self.kfactors(), [])
        header = HeaderRec()
        self.assertEqual(LIB.AntCorrGetHeader(ctypes.byref(header)), 0)
        self.assertEqual(bstr_text(header.antennaName), "Corvan")
        self.assertEqual(bstr_text(header.manufacturerName), "Tarvenix")

    def test_damaged_blocks(self):
        good = build_set([ident_block()] + self.AF + [points_block(18310, 0, 3, 1, [(1e6, 9), (2e6, 9), (3e6, 9)])])
        self.assertEqual(self.load(self.write("good.bin", good)), 0)
        self.assertEqual(self.kfactors(), [(1e6, 9.0, 9.0), (2e6, 9.0, 9.0), (3e6, 9.0, 9.0)])
        bad_ident = bytearray(good)
        bad_ident[44 + 60] ^= 1
        self.assertEqual(self.load(self.write("bad_ident.bin", bytes(bad_ident))), 7)
        # A damaged third block refuses the file: the set read before stays.
        bad_third = bytearray(good)
        bad_third[44 + 92 + len(self.AF[0]) + len(self.AF[1]) + 20] ^= 1
        self.assertEqual(self.load(self.write("bad_third.bin", bytes(bad_third))), 7)
        self.assertEqual(self.kfactors(), [(1e6, 9.0, 9.0), (2e6, 9.0, 9.0), (3e6, 9.0, 9.0)])
        bad_module = bytearray(good)
        bad_module[20] ^= 1
        self.assertEqual(self.load(self.write("bad_module.bin", bytes(bad_module))), 7)

    def test_unknown_blocks_are_skipped_and_bad_heads_refuse_the_file(self):
        unknown = seal(struct.pack("<HHHH", 18330, 12, 0, 0) + b"abcd")
        self.assertEqual(self.load(self.write("u.bin", build_set([ident_block(), unknown] + self.AF))), 0)
        self.assertEqual(len(self.kfactors()), 3)
        for length in (4, 0x4000):
            head = struct.pack("<HHHH", 18310, length, 0, 0)
            self.assertEqual(self.load(self.write("h.bin", build_set([ident_block(), head] + self.AF))), 7)
            self.assertEqual(len(self.kfactors()), 3)

    def test_a_file_cut_short_anywhere_is_refused_and_the_set_stays(self):
        whole = sample_bytes(b"whole.bin")
        self.assertEqual(self.load(self.write("whole.bin", whole)), 0)
        kept = self.kfactors()
        self.assertEqual(len(kept), 2)
        # Every length short of the whole file: inside the module block, inside or at the end
        # of every block, and without the end block's last byte.
        for size in range(len(whole)):
            with self.subTest(size=size):
                self.assertEqual(self.load(self.write("cut.bin", whole[:size])), 7)
                self.assertEqual(self.kfactors(), kept)
        # What follows the end block is not read.
        self.assertEqual(self.load(self.write("padded.bin", whole + b"\0" * 64)), 0)

    def test_table_conversions(self):
        cases = [
            ("point counts differ", [self.AF[0], points_block(18310, 1, 3, 1, [(1e6, 0.0), (2e6, 0.0)])], 7),
            ("frequencies differ", [self.AF[0], points_block(18310, 1, 3, 1, [(1e6, 0), (2e6, 0), (3.1e6, 0)])], 7),
            ("two omniphase blocks", [points_block(18320, 3, 3, 1, [(1e6, 5.0)])] * 2, 7),
            ("odd count word", [seal(points_block(18320, 3, 3, 1, [(1e6, 5.0)])[:14] + b"\x03\x00" +
                                     points_block(18320, 3, 3, 1, [(1e6, 5.0)])[16:])], 7),
            ("count beyond the block", [seal(points_block(18310, 3, 3, 1, [(1e6, 5.0)])[:14] + b"\x14\x00" +
                                             points_block(18310, 3, 3, 1, [(1e6, 5.0)])[16:])], 7),
            ("k-factor out of range", [points_block(18310, 3, 3, 1, [(1e6, 120.0), (2e6, 1.0)])], 7),
            ("azimuth rows too close", [azimuth_block(15e6, [1.0]), azimuth_block(15e6 * (1 + 2e-16), [2.0])], 7),
            ("73 azimuth values", [azimuth_block(15e6, [1.0] * 73)], 7),
            ("azimuth count beyond the block", [seal(azimuth_block(15e6, [1.0, 2.0])[:18] + b"\x40\x00" +
                                                     azimuth_block(15e6, [1.0, 2.0])[20:])], 7),
            ("1001 k-factor points", [points_block(18310, 3, 3, 1, [(1e3 * i, 0.0) for i in range(1, 1002)])], 7),
            ("1000 k-factor points", [points_block(18310, 3, 3, 1, [(1e3 * i, 0.0) for i in range(1, 1001)])], 0),
        ]
        for what, blocks, code in cases:
            with self.subTest(what):
                self.assertEqual(self.load(self.write("c.bin", build_set([ident_block()] + blocks))), code)

    def test_preamplifier_zero_fills_both_factors(self):
        self.load(self.write("p.bin", build_set([ident_block(), points_block(18310, 0, 3, 1, [(1e6, 4.5), (2e6, 5.5)])])))
        self.assertEqual(self.kfactors(), [(1e6, 4.5, 4.5), (2e6, 5.5, 5.5)])

    def test_short_identification_block_leaves_no_stale_bytes(self):
        # A second identification block of 52 bytes ends before the names: they read empty,
        # not as the bytes of the large block read before it.
        short = seal(struct.pack("<HHHH", 18300, 52, 0, 0) + struct.pack("<HHHHddH", 7, 2020, 1, 2, 1.0, 2.0, 0)
                     + b"\0" * 18)
        filler = points_block(18320, 3, 3, 1, [(1e6 * (i + 1), 65.0) for i in range(10)])
        self.assertEqual(self.load(self.write("s.bin", build_set([ident_block(), filler, short]))), 0)
        header = HeaderRec()
        LIB.AntCorrGetHeader(ctypes.byref(header))
        self.assertEqual((header.antennaCode, header.year, header.startFreq), (7, 2020, 1.0))
        self.assertEqual(bstr_text(header.antennaName), "")
        self.assertEqual(bstr_text(header.manufacturerName), "")
        # Saved again, the identification block is whole.
        self.assertEqual(self.save(self.path("out.bin")), 0)
        ident = parse_set(self.read("out.bin"))[1][1]
        self.assertEqual(len(ident), 92)
        self.assertEqual(ident[52:], b"\0" * 40)

    def test_a_refused_file_leaves_the_set_as_it_was(self):
        LIB.AntCorrCreateSampleBin(path_arg(self.path("sample.bin")))
        self.assertEqual(self.load(self.path("sample.bin")), 0)
        self.assertEqual(self.save(self.path("before.bin")), 0)
        bad_ident = bytearray(self.read("sample.bin"))
        bad_ident[44 + 60] ^= 1
        refused = [
            ("no set at all", b"Memory List Name,ANT1\r\n1, 3, 1, 1\r\n"),
            ("a damaged identification block", bytes(bad_ident)),
            ("refused after a block was taken",
             build_set([ident_block(), points_block(18310, 0, 3, 1, [(1e6, 9), (2e6, 9)])]
                       + [points_block(18320, 3, 3, 1, [(1e6, 5.0)])] * 2)),
        ]
        for what, data in refused:
            with self.subTest(what):
                self.assertEqual(self.load(self.write("refused.bin", data)), 7)
                self.assertEqual(self.save(self.path("after.bin")), 0)
                self.assertEqual(self.read("after.bin"), self.read("before.bin"))

    def test_failed_load_keeps_the_path(self):
        self.assertEqual(self.load(self.path("missing.bin")), 7)
        name = ctypes.c_void_p()
        self.assertEqual(LIB.AntCorrGetFileName(ctypes.byref(name)), 0)
        self.assertEqual(bstr_text(name.value), self.path("missing.bin"))
        self.assertEqual(LIB.AntCorrCreateNew(), 0)
        self.assertEqual(LIB.AntCorrGetFileName(ctypes.byref(name)), 0)
        self.assertEqual(bstr_text(name.value), self.path("missing.bin"))
        self.assertEqual(LIB.AntCorrGetFileName(None), 7)
        self.assertEqual(self.load(""), 7)
        self.assertEqual(LIB.AntCorrLoadFile(None), 7)


class RecordArrayTest(CorrectionSetCase):
    def test_get_after_a_one_row_table_reports_nothing_and_zeroes_the_array(self):
        self.load(self.write("one.bin", build_set([ident_block(), points_block(18310, 3, 3, 1, [(1e6, 2.0)])])))
        arr = CallerArray(KFactorRec, [KFactorRec(1, 5.0, 6.0, 7.0)] * 3)
        used = ctypes.c_int16(-1)
        self.assertEqual(LIB.AntCorrGetKFactor(ctypes.byref(arr.ptr), ctypes.byref(used)), 0)
        self.assertEqual(used.value, 0)
        self.assertTrue(all((r.used, r.frequency, r.active, r.passive) == (0, 0, 0, 0) for r in arr.items))

    def test_large_caller_array_keeps_its_length(self):
        rows = [KFactorRec(1, 1e6 * (12 - i), float(i), -float(i)) for i in range(12)]
        self.assertEqual(LIB.AntCorrSetKFactor(ctypes.byref(CallerArray(KFactorRec, rows).ptr)), 0)
        arr = CallerArray(KFactorRec, [KFactorRec(1, 9.0, 9.0, 9.0)] * 1000)
        used = ctypes.c_int16()
        self.assertEqual(LIB.AntCorrGetKFactor(ctypes.byref(arr.ptr), ctypes.byref(used)), 0)
        self.assertEqual((used.value, arr.desc.elements), (12, 1000))
        self.assertEqual([r.frequency for r in arr.items[:12]], [1e6 * (i + 1) for i in range(12)])
        self.assertEqual((arr.items[0].active, arr.items[0].passive), (11.0, -11.0))
        self.assertTrue(all(r.used == 0 and r.frequency == 0 for r in arr.items[12:]))

    def test_a_small_fixed_array_is_refused(self):
        LIB.AntCorrSetKFactor(ctypes.byref(CallerArray(KFactorRec, [KFactorRec(1, 1.0, 0, 0), KFactorRec(1, 2.0, 0, 0)]).ptr))
        small = CallerArray(KFactorRec, [KFactorRec()])
        self.assertEqual(LIB.AntCorrGetKFactor(ctypes.byref(small.ptr), None), 7)
        locked = CallerArray(KFactorRec, [KFactorRec()] * 4)
        locked.desc.locks = 1
        self.assertEqual(LIB.AntCorrGetKFactor(ctypes.byref(locked.ptr), None), 7)
        wrong = CallerArray(OmniRec, [OmniRec()] * 4)
        self.assertEqual(LIB.AntCorrGetKFactor(ctypes.byref(wrong.ptr), None), 7)
        self.assertEqual(LIB.AntCorrSetKFactor(ctypes.byref(wrong.ptr)), 7)
        self.assertEqual(LIB.AntCorrGetKFactor(None, None), 7)
        self.assertEqual(LIB.AntCorrSetKFactor(None), 7)
        self.assertEqual(LIB.AntCorrSetKFactor(ctypes.byref(PSA())), 7)

    def test_sort_omniphase_skips_unused_rows(self):
        arr = CallerArray(OmniRec, [OmniRec(1, 300e6, 30.0), OmniRec(1, 100e6, 10.0), OmniRec(0, 50e6, 5.0),
                                    OmniRec(1, 200e6, 20.0)])
        used = ctypes.c_int16()
        self.assertEqual(LIB.AntCorrSortOmniphase(ctypes.byref(arr.ptr), ctypes.byref(used)), 0)
        self.assertEqual(used.value, 3)
        self.assertEqual([(r.used, r.frequency, r.value) for r in arr.items],
                         [(1, 100e6, 10.0), (1, 200e6, 20.0), (1, 300e6, 30.0), (0, 0.0, 0.0)])

    def test_set_keeps_the_first_of_equal_frequencies(self):
        rows = [KFactorRec(1, 5e6, 1.0, 1.0), KFactorRec(1, 5e6, 2.0, 2.0), KFactorRec(1, 6e6, 3.0, 3.0)]
        LIB.AntCorrSetKFactor(ctypes.byref(CallerArray(KFactorRec, rows).ptr))
        got, n = get_rows(LIB.AntCorrGetKFactor, KFactorRec)
        self.assertEqual([(r.frequency, r.active) for r in got], [(5e6, 1.0), (6e6, 3.0)])

    def test_values_are_kept_in_single_precision(self):
        rows = [KFactorRec(1, 5e6, 1.1, 2.2), KFactorRec(1, 6e6, 3.0, 3.0)]
        used = ctypes.c_int16()
        arr = CallerArray(KFactorRec, rows)
        LIB.AntCorrSortKFactor(ctypes.byref(arr.ptr), ctypes.byref(used))
        self.assertEqual((arr.items[0].active, arr.items[0].passive), (1.100000023841858, 2.200000047683716))

    def test_out_of_range_k_factor_is_refused_with_its_text(self):
        good = [KFactorRec(1, 1e6, 1.0, 1.0), KFactorRec(1, 2e6, 2.0, 2.0)]
        for bad, text in ((KFactorRec(1, 3e6, 1.0, 150.0), "Invalid passive k-factor"),
                          (KFactorRec(1, 3e6, -100.0, 1.0), "Invalid active k-factor")):
            with self.subTest(text):
                self.assertEqual(LIB.AntCorrSetKFactor(ctypes.byref(CallerArray(KFactorRec, good + [bad]).ptr)), 7)
                self.assertEqual(last_exception(), text)
        # What the table holds still saves and loads again.
        self.assertEqual(self.save(self.path("k.bin")), 0)
        self.assertEqual(self.load(self.path("k.bin")), 0)
        self.assertEqual(get_rows(LIB.AntCorrGetKFactor, KFactorRec)[1], 2)

    def test_more_rows_than_the_table_holds(self):
        rows = [KFactorRec(1, 1e3 * (i + 1), 0.0, 0.0) for i in range(1001)]
        self.assertEqual(LIB.AntCorrSetKFactor(ctypes.byref(CallerArray(KFactorRec, rows).ptr)), 7)
        self.assertEqual(LIB.AntCorrSetKFactor(ctypes.byref(CallerArray(KFactorRec, rows[:1000]).ptr)), 0)
        self.assertEqual(get_rows(LIB.AntCorrGetKFactor, KFactorRec)[1], 1000)

    def test_azimuth_rows_round_trip(self):
        v1, keep1 = caller_doubles([10.0, 100.0, 190.0, 280.0])
        v2, keep2 = caller_doubles([5.0, 95.0, 185.0, 275.0])
        arr = CallerArray(AzimRec, [AzimRec(1, 2e6, v2), AzimRec(1, 1e6, v1)])
        self.assertEqual(LIB.AntCorrSetAzimuth(ctypes.byref(arr.ptr)), 0)
        rows, n = get_rows(LIB.AntCorrGetAzimuth, AzimRec)
        self.assertEqual(n, 2)
        self.assertEqual([(r.freq, doubles(r.values)) for r in rows],
                         [(1e6, [10.0, 100.0, 190.0, 280.0]), (2e6, [5.0, 95.0, 185.0, 275.0])])
        self.assertEqual(self.save(self.path("az.bin")), 0)
        self.assertEqual([b for b in parse_set(self.read("az.bin")) if b[0] == 18340][0][1],
                         azimuth_block(1e6, [10.0, 100.0, 190.0, 280.0]))

    def test_azimuth_values_are_checked(self):
        for values in ([1.0] * 73, [361.0], [-1.0]):
            v, keep = caller_doubles(values)
            arr = CallerArray(AzimRec, [AzimRec(1, 1e6, v)])
            self.assertEqual(LIB.AntCorrSetAzimuth(ctypes.byref(arr.ptr)), 7)
        v, keep = caller_doubles([1.0])
        self.assertEqual(LIB.AntCorrSetAzimuth(ctypes.byref(CallerArray(AzimRec, [AzimRec(1, -5.0, v)]).ptr)), 7)


class HeaderTest(CorrectionSetCase):
    def test_header_round_trip_and_names(self):
        h = HeaderRec()
        self.assertEqual(LIB.AntCorrGetHeader(ctypes.byref(h)), 0)
        self.assertEqual(bstr_text(h.antennaName), "")
        src = HeaderRec()
        LIB.AntCorrGetHeader(ctypes.byref(src))
        # Names come in as BSTRs; take ones the library made by loading a set with those names.
        self.load(self.write("n.bin", build_set([ident_block(model=b"LongAntennaModelName", maker=b"\t Maker")])))
        LIB.AntCorrGetHeader(ctypes.byref(src))
        self.assertEqual(bstr_text(src.antennaName), "LongAntennaModelName")
        self.assertEqual(bstr_text(src.manufacturerName), "Maker")
        src.antennaCode, src.antennaType, src.startFreq, src.stopFreq = 512, 1, 1.5e6, 3e9
        src.year, src.month, src.day = 2024, 2, 29
        self.assertEqual(LIB.AntCorrSetHeader(ctypes.byref(src)), 0)
        self.assertEqual(self.save(self.path("h.bin")), 0)
        ident = parse_set(self.read("h.bin"))[1][1]
        self.assertEqual(struct.unpack_from("<HHHHddH", ident, 8), (512, 2024, 2, 29, 1.5e6, 3e9, 1))
        self.assertEqual(ident[52:72], b"LongAntennaModelNam\0")
        self.assertEqual(ident[72:92], b"Maker".ljust(19, b" ") + b"\0")
        got = HeaderRec()
        LIB.AntCorrGetHeader(ctypes.byref(got))
        self.assertEqual(bstr_text(got.manufacturerName), "Maker")
        self.assertEqual(LIB.AntCorrGetHeader(None), 7)
        self.assertEqual(LIB.AntCorrSetHeader(None), 7)

    def test_module_identification(self):
        LIB.AntCorrCreateSampleBin(path_arg(self.path("sample.bin")))
        self.load(self.path("sample.bin"))
        m = ModIdentRec()
        self.assertEqual(LIB.AntCorrGetModIdent(ctypes.byref(m)), 0)
        self.assertEqual([getattr(m, f[0]) for f in ModIdentRec._fields_[:11]],
                         [4072, 9001, 2, 3, 2, 5, 100009, 16, 32, 12, 45])
        self.assertEqual(bstr_text(m.name), "sample.bin")
        m.partnumber_0, m.partnumber_1, m.sn_major, m.sn_minor = 12345, 678, 1234567, 1001
        m.testinstr_major, m.testinstr_minor, m.readcode, m.hwcode = 7, 8, 0x12345, 0x1FF
        self.assertEqual(LIB.AntCorrSetModIdent(ctypes.byref(m)), 0)
        got = ModIdentRec()
        LIB.AntCorrGetModIdent(ctypes.byref(got))
        self.assertEqual((got.partnumber_0, got.partnumber_1, got.sn_major, got.sn_minor),
                         (2345, 678, 234567, 1))
        self.assertEqual((got.testinstr_major, got.testinstr_minor, got.readcode, got.hwcode), (7, 8, 0x2345, 0xFF))
        self.assertEqual(LIB.AntCorrGetModIdent(None), 7)
        self.assertEqual(LIB.AntCorrSetModIdent(None), 7)


class DumpTest(CorrectionSetCase):
    def tearDown(self):
        LIB.AntCorrDebug(0x10000)
        super().tearDown()

    def test_dump_only_while_the_switch_is_on(self):
        LIB.AntCorrCreateSampleBin(path_arg(self.path("ANT.BIN")))
        self.assertEqual(self.load(self.path("ANT.BIN")), 0)
        self.assertEqual(self.save(self.path("B.BIN")), 0)
        self.assertEqual(sorted(os.listdir(self.folder)), ["ANT.BIN", "B.BIN"])
        self.assertEqual(LIB.AntCorrDebug(0x10001), 0)
        self.assertEqual(self.load(self.path("ANT.BIN")), 0)
        self.assertEqual(self.save(self.path("B.BIN")), 0)
        self.assertEqual(sorted(os.listdir(self.folder)), ["ANT.BIN", "ANT.BIN_load.asc", "B.BIN", "B.BIN_save.asc"])
        text = self.read("ANT.BIN_load.asc").decode("latin-1")
        lines = text.split("\r\n")
        self.assertTrue(text.endswith("ID:                 END\r\n"))
        self.assertEqual(lines[0], "#EEPROM ASCII FILE Tarvenix")
        for line in ("PARTNUMBER:         4072.9001.02", "PRODUCTDATE:        2011-06-08", "SN:                 100009/016",
                     "PRODUCTINDEX:       02.05", "TESTINSTRUCTION:    12.45", "NAME:               ANT.BIN",
                     "# 15.000 MHz", "# 45.0 deg interval", "# 90.0 deg interval", "# PASSIVE DF ", "# ACTIVE DF ",
                     "20000000.0                     # 0frequency [Hz]",
                     "13.0                            # 1antenna factor [dB]",
                     "10.0                          # omniphase [grad] 0",
                     "92.5                            # new azimuth value for 90.0 [degrees]",
                     "Corvan                       # name of antenna model"):
            self.assertIn(line, lines)
        self.assertEqual(LIB.AntCorrDebug(0x10000), 0)
        os.remove(self.path("B.BIN_save.asc"))
        self.assertEqual(self.save(self.path("B.BIN")), 0)
        self.assertNotIn("B.BIN_save.asc", os.listdir(self.folder))

    def test_debug_commands(self):
        self.assertEqual(LIB.AntCorrDebug(0x30000), 7)
        cwd = os.getcwd()
        os.chdir(self.folder)
        try:
            self.assertEqual(LIB.AntCorrDebug(0x20000), 0)
        finally:
            os.chdir(cwd)
        self.assertEqual(self.read("sample.bin"), sample_bytes(b"sample.bin"))


if __name__ == "__main__":
    unittest.main()
