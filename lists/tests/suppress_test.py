"""The suppress list family judged from outside C++ through ctypes."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dorvane_lib import Calls, FolderCase, body, boolean, collection, f64, list_file, load, wstr  # noqa: E402

lib = load()
c = Calls(lib)


def put(index, start, stop, include=1, text=""):
    c.SuppressSetInclude(include)
    c.SuppressSetStartFrequency(start)
    c.SuppressSetStopFrequency(stop)
    c.SuppressSetDescription(text)
    return c.SuppressSetData(index)[0]


def row(i):
    return (c.SuppressIsInUse(i)[1], c.SuppressGetInclude(i)[1], c.SuppressGetStartFrequency(i)[1],
            c.SuppressGetStopFrequency(i)[1], c.SuppressGetDescription(i)[1])


def rows():
    return [row(i) for i in range(100)]


EMPTY = (0, 0, 0.0, 0.0, "")


def item_body(used, include, start, stop, text):
    return body([(0, boolean(used)), (1, boolean(include)), (2, f64(start)), (3, f64(stop)), (4, wstr(text))])


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Suppress(FolderCase):
    def setUp(self):
        super().setUp()
        self.assertEqual(c.SuppressListClear(), (0, None))

    def test_00_fresh_list(self):
        self.assertEqual(rows(), [EMPTY] * 100)
        self.assertEqual(c.SuppressListGetName(), (0, ""))
        self.assertEqual(c.SuppressListGetMaxNumberOfItems(), (0, 100))

    def test_store_and_refuse(self):
        cases = [
            ("stop below start", 3, 2e6, 1e6, 51, None),
            ("start equals stop", 3, 1e6, 1e6, 0, None),
            ("start 10 ULPs above stop", 4, 1.0000000000000022, 1.0, 0, None),
            ("row 100", 100, 1, 2, 46, None),
            ("row -1", -1, 1, 2, 46, None),
        ]
        for what, index, start, stop, code, _ in cases:
            self.assertEqual(put(index, start, stop), code, what)
        self.assertEqual(row(2), EMPTY)
        self.assertEqual(row(3), (1, 1, 1e6, 1e6, ""))
        self.assertEqual(c.SuppressIsInUse(100), (7, -77))
        self.assertEqual(c.GetExceptionStringQV()[1], "Invalid Suppress number.")
        self.assertEqual(c.SuppressGetStartFrequency(-1), (7, -77))
        self.assertEqual(c.SuppressGetDescription(100), (7, None))

    def test_description_cut_and_staging_copy(self):
        self.assertEqual(put(0, 1, 2, include=0, text="D" * 25), 0)
        self.assertEqual(c.SuppressGetDescription(0), (0, "D" * 20))
        self.assertEqual(c.SuppressGetData(0), (0, None))
        self.assertEqual(c.SuppressSetData(1), (0, None))  # the copied row, stored again
        self.assertEqual(row(1), (1, 0, 1.0, 2.0, "D" * 20))
        self.assertEqual(c.SuppressGetData(100), (46, None))

    def test_first_free_index(self):
        put(0, 1, 2)
        self.assertEqual(c.SuppressListGetFirstFreeIndex(), (0, 1))
        for i in range(100):
            put(i, 1, 2)
        self.assertEqual(c.SuppressListGetFirstFreeIndex(), (7, 100))
        self.assertEqual(c.GetExceptionStringQV()[1], "End of list reached.")

    def test_list_texts(self):
        self.assertEqual(c.SuppressListSetName("S" * 50), (0, None))
        self.assertEqual(c.SuppressListGetName(), (0, "S" * 32))
        self.assertEqual(c.SuppressListSetDescription(None), (4, None))
        self.assertEqual(c.SuppressListGetDescription(), (0, ""))
        self.assertEqual(c.SuppressListSetName(None), (4, None))
        self.assertEqual(c.SuppressListGetName(), (0, ""))
        c.SuppressListSetName("kept")
        c.SuppressListClear()
        self.assertEqual(c.SuppressListGetName(), (0, "kept"))

    def test_sort(self):
        put(5, 30, 40)
        put(7, 10, 50)
        put(9, 10, 20, include=0)
        self.assertEqual(c.SuppressListSort(), (0, None))
        self.assertEqual(rows()[:4], [(1, 0, 10.0, 20.0, ""), (1, 1, 10.0, 50.0, ""), (1, 1, 30.0, 40.0, ""), EMPTY])

    def test_sort_and_merge(self):
        put(0, 10, 20, text="a")
        put(1, 5, 6, include=0, text="keep")
        put(2, 15, 30, text="b")
        put(3, 30, 40, text="c")
        self.assertEqual(c.SuppressListSortAndMerge(), (0, None))
        self.assertEqual(rows(), [(1, 0, 5.0, 6.0, "keep"), (1, 1, 10.0, 40.0, "")] + [EMPTY] * 98)

    def test_merge_keeps_apart_and_never_merges_excluded(self):
        put(0, 10, 20, text="x")
        put(1, 21, 30, text="y")
        put(2, 15, 25, include=0)
        put(3, 16, 26, include=0)
        c.SuppressListSortAndMerge()
        self.assertEqual(rows()[:5], [(1, 1, 10.0, 20.0, "x"), (1, 0, 15.0, 25.0, ""), (1, 0, 16.0, 26.0, ""),
                                      (1, 1, 21.0, 30.0, "y"), EMPTY])

    def test_file_layout_and_round_trip(self):
        c.SuppressListSetName("name")
        c.SuppressListSetDescription("desc")
        put(1, 1000000.0, 2000000.0, include=0)
        path = self.path("s.suplst")
        self.assertEqual(c.SuppressListSaveFile(path), (0, None))
        # The example row body of the format, byte for byte.
        example = bytes.fromhex("000001 010000 020D00000000 80842E41 030D0000000080843E41 04 1000000000 FF".replace(" ", "")
                                .replace("020D0000000080842E41", "020D000000008084 2E41".replace(" ", "")))
        example = bytes.fromhex("000001" "010000" "020d0000000080842e41" "030d0000000080843e41" "041000000000" "ff")
        rows_ = [item_body(False, False, 0.0, 0.0, "")] * 100
        want = list_file(body([(0, wstr("name")), (1, wstr("desc")), (2, collection(100, 17, rows_[:1] + [example] + rows_[2:]))]))
        self.assertEqual(read(path), want)
        c.SuppressListClear()
        c.SuppressListSetName("x")
        self.assertEqual(c.SuppressListLoadFile(path), (0, None))
        self.assertEqual(c.SuppressListGetName(), (0, "name"))
        self.assertEqual(row(1), (1, 0, 1e6, 2e6, ""))

    def test_malformed_files(self):
        full = [item_body(True, True, 1.0, 2.0, "r")] * 100
        cases = [
            ("99 ranges", list_file(body([(0, wstr("n")), (2, collection(99, 17, full[:99]))])), 54,
             "Size mismatch after unserializing collection"),
            ("101 ranges", list_file(body([(2, collection(101, 17, full + full[:1]))])), 54,
             "Too many items for static array"),
            ("count far past the data", list_file(body([(2, struct.pack("<BIB", 18, 2**31, 17))])), 54, None),
            ("ranges typed as pairs", list_file(body([(2, collection(100, 19, []))])), 52, None),
            ("not a list file", b"\x0f\x02\x00\x00\x00no", 54, "File not recognized as an Zephra file"),
            ("cut in a row", list_file(body([(2, collection(100, 17, full))]))[:500], 54, None),
        ]
        for what, data, code, text in cases:
            c.SuppressListClear()
            put(0, 5, 6)
            with open(self.path("m.suplst"), "wb") as f:
                f.write(data)
            c.GetExceptionStringQV()
            self.assertEqual(c.SuppressListLoadFile(self.path("m.suplst")), (code, None), what)
            header_failure = what == "not a list file"
            self.assertEqual(row(0), (1, 1, 5.0, 6.0, "") if header_failure else EMPTY, what)
        self.assertEqual(c.SuppressListLoadFile(None), (54, None))
        self.assertEqual(c.SuppressListSaveFile(None), (53, None))
        self.assertEqual(c.SuppressListSaveFile(self.path("no/folder/x.suplst")), (53, None))


if __name__ == "__main__":
    unittest.main()
