"""Catalogs, directory commands and the start sequence of libOmbrix against the
simulated instrument."""

import ctypes
import time
import unittest

from ombrix_ctypes import SimInstrument, Status, catalog, connect, lib, next_file, take_bstr, txt

# 5 June 2017, 13:45:10 local time
WHEN = time.mktime((2017, 6, 5, 13, 45, 10, 0, 0, -1))
STAMP = (2017, 6, 5, 13, 45, 10)


class CatalogCase(unittest.TestCase):
    form = "text"
    split = False

    def setUp(self):
        self.sim = SimInstrument(catalog=self.form, catalog_split=self.split).start()
        self.assertEqual(connect(self.sim.port)[0], 0)
        del self.sim.lines[:]

    def tearDown(self):
        lib.scpiDisconnect()
        self.sim.stop()


class TextCatalogTest(CatalogCase):
    def test_list_catalogs(self):
        self.sim.put_list("memory", "MyList.MEMLST", b"12345", WHEN)
        self.sim.put_named("kfactor", "T1.KFCTAB", b"1", WHEN)
        self.sim.put_named("kfactor", "T2.KFCTAB", b"22", WHEN + 61)
        cases = [
            (lib.scpiStartFindMemoryListFiles, b"MEM:CONF:CAT?\n", [("MyList.MEMLST", 0, STAMP)]),
            (lib.scpiStartFindKfactorTableFiles, b"ROUT:PATH:KFAC:CONF:CAT?\n",
             [("T1.KFCTAB", 0, STAMP), ("T2.KFCTAB", 0, (2017, 6, 5, 13, 46, 11))]),
            (lib.scpiStartFindSuppressListFiles, b"TRAC:SUPP:CONF:CAT?\n", []),
            (lib.scpiStartFindAntennaListFiles, b"ROUT:PATH:CONF:CAT?\n", []),
            (lib.scpiStartFindCorrectionSetFiles, b"SENS:CORR:ANT:CONF:CAT?\n", []),
        ]
        for fn, line, expected in cases:
            del self.sim.lines[:]
            st, no, used, free, entries = catalog(fn)
            self.assertEqual((st, no, entries), (0, 0 if expected else 1, expected), line)
            self.assertEqual((used, free), (8.0, 1000000.0))
            self.assertEqual(self.sim.lines, [line])
        # Past the last entry the hand-out reports 1.
        self.assertEqual(next_file()[:2], (1, None))

    def test_all_files_lists_files_then_folders(self):
        self.sim.put_file("\\Public\\b.txt", b"b", WHEN)
        self.sim.put_file("\\Public\\a", b"", WHEN)
        self.sim.make_dir("\\Public\\Sub", WHEN)
        st, no, used, free, entries = catalog(lib.scpiStartFindAllFiles)
        self.assertEqual((st, no), (0, 0))
        self.assertEqual(entries, [("a", 0, STAMP), ("b.txt", 0, STAMP), ("Sub", 1, STAMP)])
        self.assertEqual(self.sim.lines, [b"MMEM:CAT?\n", b"MMEM:CAT:DIR?\n"])

    def test_find_ignores_letter_case_and_replaces_the_listing(self):
        self.sim.put_named("corrset", "Horn.BIN", b"x", WHEN)
        self.sim.make_dir("\\Public\\Folder", WHEN)
        st, d = Status(), ctypes.c_int16(-1)
        ptr = ctypes.pointer(d)
        self.assertEqual(lib.scpiFindInCorrectionSetFiles(st.p, txt("hORN.bin"), ptr), 1)
        self.assertEqual((st.value, d.value), (0, 0))
        self.assertEqual(lib.scpiFindInKfactorTableFiles(st.p, txt("Horn.BIN"), ptr), 0)
        self.assertEqual(st.value, 0)
        self.assertEqual(lib.scpiFindFile(st.p, txt("FOLDER"), ptr), 1)
        self.assertEqual((st.value, d.value), (0, 1))

    def test_catalog_caps_at_2000_entries(self):
        for i in range(2500):
            self.sim.put_named("kfactor", "K%04d.KFCTAB" % i, b"", WHEN)
        # Listing 2500 files takes the simulator a while on a busy machine; the time-out
        # is not what is tested here.
        lib.scpiDisconnect()
        self.assertEqual(connect(self.sim.port, timeout=30000)[0], 0)
        st, no, used, free, entries = catalog(lib.scpiStartFindKfactorTableFiles)
        self.assertEqual((st, no, len(entries)), (0, 0, 2000))
        self.assertEqual(entries[-1][0], "K1999.KFCTAB")

    def test_catalog_that_stops_arriving(self):
        self.sim.set_fault("MEM:CONF:CAT?", "silent", once=True)
        st, no, used, free, entries = catalog(lib.scpiStartFindMemoryListFiles)
        self.assertEqual((st, no, entries), (1, 1, []))

    def test_directories(self):
        st = Status()
        lib.scpiCreateDirectory(st.p, txt("Sub"))
        self.assertEqual(st.value, 0)
        for folder, expected in (("\\Public\\Sub", 0), ("Sub", 2), ("\\Nowhere", 2), ("\\Public", 0)):
            lib.scpiSetCurrentDirectory(st.p, txt(folder))
            self.assertEqual(st.value, expected, folder)
        self.assertEqual(take_bstr(lib.scpiGetCurrentDirectory(st.p)), "\\Public")
        self.assertEqual(st.value, 0)
        self.sim.put_file("\\Public\\Sub\\f.bin", b"x")
        lib.scpiRename(st.p, txt("Sub\\f.bin"), txt("Sub\\g.bin"))
        self.assertEqual(st.value, 0)
        self.assertEqual(self.sim.read_file("\\Public\\Sub\\g.bin"), b"x")
        lib.scpiRemoveDirectory(st.p, txt("Sub"))
        self.assertEqual(st.value, 2)  # not empty
        lib.scpiRemoveFile(st.p, txt("Sub\\g.bin"))
        self.assertEqual(st.value, 0)
        lib.scpiRemoveDirectory(st.p, txt("Sub"))
        self.assertEqual(st.value, 0)
        self.assertIn(b'MMEM:CDIR "\\Public\\Sub"\n', self.sim.lines)
        self.assertIn(b'MMEM:MOVE "Sub\\f.bin","Sub\\g.bin"\n', self.sim.lines)
        self.assertEqual(lib.scpiCheckConnection(), 0)

    def test_named_list_deletion(self):
        self.sim.put_named("kfactor", "T1.KFCTAB", b"1")
        st = Status()
        lib.scpiRemoveKfactorTableFile(st.p, txt("T1.KFCTAB"))
        self.assertEqual(st.value, 0)
        lib.scpiRemoveKfactorTableFile(st.p, txt("T1.KFCTAB"))
        self.assertEqual(st.value, 2)
        lib.scpiRemoveCorrectionSetFile(st.p, txt("C.BIN"))
        self.assertEqual(st.value, 2)
        self.assertEqual(self.sim.lines[:2], [b'ROUT:PATH:KFAC:DEL "T1.KFCTAB"\n', b"SYST:ERR:CODE?\n"])
        self.assertEqual(self.sim.lines[4], b'SENS:CORR:ANT:CONF:DEL "C.BIN"\n')


class NumericCatalogTest(CatalogCase):
    form = "numeric"

    def test_numeric_form_gives_the_same_entries(self):
        self.sim.put_named("kfactor", "T1.KFCTAB", b"1", WHEN)
        self.sim.put_named("kfactor", "T2.KFCTAB", b"1", WHEN)
        self.sim.make_dir("\\Public\\D1", WHEN)
        self.sim.make_dir("\\Public\\D2", WHEN)
        st, no, used, free, entries = catalog(lib.scpiStartFindKfactorTableFiles)
        self.assertEqual(entries, [("T1.KFCTAB", 0, STAMP), ("T2.KFCTAB", 0, STAMP)])
        st, no, used, free, entries = catalog(lib.scpiStartFindAllFiles)
        self.assertEqual(entries, [("D1", 1, STAMP), ("D2", 1, STAMP)])


class SplitCatalogTest(CatalogCase):
    split = True

    def test_catalog_over_several_lines(self):
        for i in range(3):
            self.sim.put_named("corrset", "C%d.BIN" % i, b"", WHEN)
        st, no, used, free, entries = catalog(lib.scpiStartFindCorrectionSetFiles)
        self.assertEqual([e[0] for e in entries], ["C0.BIN", "C1.BIN", "C2.BIN"])


class StartSequenceTest(unittest.TestCase):
    def test_sequence_collects_the_lines_up_to_ok(self):
        with SimInstrument(plain=True) as sim:
            st = Status()
            result = take_bstr(lib.scpiStart(st.p, b"127.0.0.1", sim.port, 2000))
            self.assertEqual((st.value, result), (0, " SCPI ready port %d OK" % sim.port))
            self.assertEqual(sim.lines, [b"scpi\n"])
            # The sequence leaves the process-wide link alone.
            self.assertEqual(lib.scpiGetConnected(), 1)

    def test_device_that_closes_before_ok(self):
        with SimInstrument(plain=True, faults=["START=close"]) as sim:
            st = Status()
            self.assertIsNone(lib.scpiStart(st.p, b"127.0.0.1", sim.port, 1000))
            self.assertEqual(st.value, 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
