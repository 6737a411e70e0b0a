"""The antenna list family judged from outside C++ through ctypes."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dorvane_lib import Calls, FolderCase, body, boolean, collection, f64, list_file, load, u32, wstr  # noqa: E402

lib = load()
c = Calls(lib)


def stage(start=1e6, stop=2e6, offset=0.0, passive=0, active=0, north=0.0, code=0, include=0,
          name="A", kf="", cs=""):
    c.AntennaSetStartFrequency(start)
    c.AntennaSetStopFrequency(stop)
    c.AntennaSetDefFrequencyOffset(offset)
    c.AntennaSetPassiveBits(passive)
    c.AntennaSetActiveBits(active)
    c.AntennaSetNorthOffset(north)
    c.AntennaSetAntennaCode(code)
    c.AntennaSetInclude(include)
    c.AntennaSetName(name)
    c.AntennaSetKFactorTableName(kf)
    c.AntennaSetCorrectionSetName(cs)


def row(i):
    return dict(used=c.AntennaGetUsed(i)[1], include=c.AntennaGetInclude(i)[1], name=c.AntennaGetName(i)[1],
                kf=c.AntennaGetKFactorTableName(i)[1], cs=c.AntennaGetCorrectionSetName(i)[1],
                start=c.AntennaGetStartFrequency(i)[1], stop=c.AntennaGetStopFrequency(i)[1],
                offset=c.AntennaGetDefFrequencyOffset(i)[1], north=c.AntennaGetNorthOffset(i)[1],
                passive=c.AntennaGetPassiveBits(i)[1], active=c.AntennaGetActiveBits(i)[1],
                code=c.AntennaGetAntennaCode(i)[1])


def reset_row(i):
    return dict(used=0, include=0, name="Antenna_%02d" % i, kf="", cs="", start=0.0, stop=0.0, offset=0.0,
                north=0.0, passive=0, active=0, code=0)


DEFAULT_ANTENNA = dict(reset_row(0), used=1, name="", stop=99999999999.0)


def antenna_body(number, include=False, name=None, start=0.0, stop=0.0, code=0):
    members = [(0, u32(number)), (1, boolean(include))]
    if name is not None:
        members.append((2, wstr(name)))
    members += [(3, wstr("")), (4, f64(start)), (5, f64(stop)), (6, f64(0.0)), (7, u32(0)), (8, u32(0)),
                (9, u32(code)), (10, wstr("")), (11, f64(0.0))]
    return body(members)


def antenna_file(antennas, count=None):
    count = len(antennas) if count is None else count
    return list_file(body([(0, wstr("n")), (1, wstr("d")), (10, collection(count, 17, antennas))]))


def last_text():
    return c.GetExceptionStringQV()[1]


class Antenna(FolderCase):
    def setUp(self):
        super().setUp()
        self.assertEqual(c.AntennaListClear(), (0, None))

    def test_00_fresh_list(self):
        self.assertEqual(c.AntennaGetUsed(0), (0, 1))
        self.assertEqual(c.AntennaGetInclude(0), (0, 0))
        self.assertEqual(c.AntennaGetUsed(1), (0, 0))
        # All-zero staging record: antenna 1 becomes used with an empty name and 0 Hz.
        self.assertEqual(c.AntennaSetData(1), (0, None))
        self.assertEqual(row(1), dict(reset_row(1), used=1, name=""))
        self.assertEqual(row(0), DEFAULT_ANTENNA)
        self.assertEqual(row(99), reset_row(99))
        self.assertEqual(c.AntennaListGetMaxNumberOfItems(), (0, 100))

    def test_validation_codes(self):
        cases = [
            ("index 0", dict(), 0, 7, "Antenna number out of range"),
            ("index 100", dict(), 100, 7, "Antenna number out of range"),
            ("index -1", dict(), -1, 7, "Antenna number out of range"),
            ("start -1", dict(start=-1.0), 3, 13, None),
            ("start too high", dict(start=1e11, stop=1e11), 3, 13, None),
            ("stop too high", dict(stop=1e11), 3, 14, None),
            ("start above stop", dict(start=2e9, stop=1e9), 3, 20, None),
            ("offset too low", dict(offset=-99999999991.0), 3, 16, None),
            ("offset lowest", dict(offset=-99999999990.0), 3, 0, None),
            ("passive 4", dict(passive=4), 3, 18, None),
            ("passive -1", dict(passive=-1), 3, 18, None),
            ("active 4", dict(active=4), 3, 19, None),
            ("north 400", dict(north=400.0), 3, 7, "Antenna north offset out of range"),
            ("north 360", dict(north=360.0), 3, 7, "Antenna north offset out of range"),
            ("north 359.999", dict(north=359.999), 3, 0, None),
            ("code 1000 is not checked", dict(code=1000), 3, 0, None),
        ]
        for what, values, index, code, text in cases:
            c.AntennaListClear()
            stage(**values)
            self.assertEqual(c.AntennaSetData(index)[0], code, what)
            if text:
                self.assertEqual(last_text(), text, what)
            self.assertEqual(c.AntennaGetUsed(3)[1], 1 if code == 0 else 0, what)
        self.assertEqual(row(0), DEFAULT_ANTENNA)
        self.assertEqual(c.AntennaSetActiveBits(2, err_in=5), (0, None))

    def test_row_round_trip_and_name_cut(self):
        stage(start=5e6, stop=6e6, offset=-1e9, passive=2, active=3, north=12.5, code=-2, include=1,
              name="N" * 40, kf="kf", cs="cs")
        self.assertEqual(c.AntennaSetData(7), (0, None))
        self.assertEqual(row(7), dict(used=1, include=1, name="N" * 32, kf="kf", cs="cs", start=5e6, stop=6e6,
                                      offset=-1e9, north=12.5, passive=2, active=3, code=-2))

    def test_include_limit(self):
        for i in range(1, 9):
            stage(include=1)
            self.assertEqual(c.AntennaSetData(i)[0], 0, i)
        # Storing an included antenna again keeps it included and does not count it twice.
        stage(include=1, name="again")
        self.assertEqual(c.AntennaSetData(4), (0, None))
        self.assertEqual(c.AntennaGetInclude(4), (0, 1))
        stage(include=1, name="ninth")
        self.assertEqual(c.AntennaSetData(9), (7, None))
        self.assertEqual(last_text(), "Can't include more than 9 antennas (incl. default antenna)")
        self.assertEqual((c.AntennaGetUsed(9)[1], c.AntennaGetInclude(9)[1], c.AntennaGetName(9)[1]), (1, 0, "ninth"))
        # A refused validation of an included antenna leaves it included with its old values.
        stage(include=1, start=-5.0)
        self.assertEqual(c.AntennaSetData(4), (13, None))
        self.assertEqual((c.AntennaGetInclude(4)[1], c.AntennaGetName(4)[1]), (1, "again"))
        # Excluding one frees a place.
        stage(include=0)
        self.assertEqual(c.AntennaSetData(4), (0, None))
        stage(include=1)
        self.assertEqual(c.AntennaSetData(9), (0, None))

    def test_getters_copy_into_staging(self):
        stage(start=3e6, stop=4e6, include=1, name="five", kf="k")
        c.AntennaSetData(5)
        stage(start=7e6, stop=8e6, name="other")
        self.assertEqual(c.AntennaGetName(5), (0, "five"))
        c.AntennaSetName("X")
        self.assertEqual(c.AntennaSetData(6), (0, None))
        self.assertEqual(row(6), dict(row(5), name="X"))
        # A failing getter leaves its out value alone.
        self.assertEqual(c.AntennaGetStartFrequency(100), (7, -77))
        self.assertEqual(c.AntennaGetName(100), (7, None))
        self.assertEqual(c.AntennaGetData(100), (7, None))

    def test_list_texts_and_clear(self):
        self.assertEqual(c.AntennaListSetName("L" * 40), (0, None))
        self.assertEqual(c.AntennaListGetName(), (0, "L" * 32))
        self.assertEqual(c.AntennaListSetDescription(None), (0, None))
        self.assertEqual(c.AntennaListGetDescription(), (0, ""))
        stage(include=1)
        c.AntennaSetData(2)
        c.AntennaListClear()
        self.assertEqual(row(2), reset_row(2))
        self.assertEqual(row(0), DEFAULT_ANTENNA)
        self.assertEqual(c.AntennaListGetName(), (0, "L" * 32))
        self.assertEqual(c.AntennaListSetName(None), (4, None))
        self.assertEqual(c.AntennaListGetName(), (0, ""))

    def test_file_layout_and_round_trip(self):
        c.AntennaListSetName("n")
        c.AntennaListSetDescription("d")
        stage(start=1e6, stop=2e6, include=1, name="three", code=5)
        c.AntennaSetData(3)
        stage(start=0.0, stop=1e9, include=0, name="seven")
        c.AntennaSetData(7)
        path = self.path("a.antlst")
        self.assertEqual(c.AntennaListSaveFile(path), (0, None))
        want = antenna_file([antenna_body(0, stop=99999999999.0, name=""),
                             antenna_body(3, True, "three", 1e6, 2e6, 5),
                             antenna_body(7, False, "seven", 0.0, 1e9)])
        with open(path, "rb") as f:
            self.assertEqual(f.read(), want)
        before = [row(i) for i in range(100)]
        c.AntennaListClear()
        self.assertEqual(c.AntennaListLoadFile(path), (0, None))
        self.assertEqual([row(i) for i in range(100)], before)

    def test_reading_rules(self):
        def load_bytes(data):
            with open(self.path("r.antlst"), "wb") as f:
                f.write(data)
            return c.AntennaListLoadFile(self.path("r.antlst"))[0]

        default = antenna_body(0, stop=99999999999.0, name="")
        stage(include=1, name="gone")
        c.AntennaSetData(50)
        # An antenna without its name member reads as Antenna_00, whatever its number.
        self.assertEqual(load_bytes(antenna_file([default, antenna_body(12)])), 0)
        self.assertEqual(c.AntennaGetName(12), (0, "Antenna_00"))
        self.assertEqual(row(50), reset_row(50))  # rows were reset before the read
        cases = [
            ("antenna stored twice", [default, antenna_body(12, True, "a"), antenna_body(12, True, "b")], None, 54,
             None),
            ("number 100", [default, antenna_body(100, name="x")], None, 7,
             "Error inserting Antenna with invalid antenna number"),
            ("antenna 0 included", [antenna_body(0, True, "")], None, 7, "Antenna number out of range"),
            ("ten included", [default] + [antenna_body(n, True, "i") for n in range(1, 10)], None, 7,
             "Can't include more than 9 antennas (incl. default antenna)"),
            ("count past the data", [default], 2**31, 54, None),
            ("elements not objects", [], None, 52, None),
        ]
        for what, antennas, count, code, text in cases:
            data = antenna_file(antennas, count)
            if what == "elements not objects":
                data = list_file(body([(10, collection(0, 7, []))]))
            stage(include=1, name="before")
            c.AntennaSetData(50)
            self.assertEqual(load_bytes(data), code, what)
            if text:
                self.assertEqual(last_text(), text, what)
            # Rows 1 to 99 are reset once the collection's head is read, before any antenna.
            if code == 52:
                self.assertEqual(c.AntennaGetName(50), (0, "before"), what)
            else:
                self.assertEqual(row(50), reset_row(50), what)
        # After a read that met antenna 12 twice, 12 counts once among the included antennas.
        twice = antenna_file([default, antenna_body(12, True, "a"), antenna_body(12, True, "b")])
        self.assertEqual(load_bytes(twice), 54)
        self.assertEqual((c.AntennaGetInclude(12)[1], c.AntennaGetName(12)[1]), (1, "b"))
        for i in range(1, 8):
            stage(include=1)
            self.assertEqual(c.AntennaSetData(i)[0], 0, i)
        stage(include=1)
        self.assertEqual(c.AntennaSetData(8)[0], 7)
        self.assertEqual(c.AntennaListLoadFile(self.path("missing")), (54, None))
        self.assertEqual(c.AntennaListSaveFile(None), (53, None))


if __name__ == "__main__":
    unittest.main()
