"""A list file of one kind handed to another kind's loader, judged from outside C++ through ctypes.

Every kind's file, written by the library itself, is refused by each other kind's loader with
code 52; its own loader reads it. Where the file's object lacks the loader's rows member, the
refusal comes before the list object and the loader's list stays as it was. The suppress list
and the k-factor table keep their rows under the same member id: there the refusal comes inside
the rows, and the list is left as a failure inside the list object leaves it (name and
description read, rows emptied)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dorvane_lib import Calls, FolderCase, load  # noqa: E402

lib = load()
c = Calls(lib)


def ok(result):
    assert result[0] == 0, result
    return result[1]


def fill_memory(tag):
    ok(c.MemoryListClear())
    ok(c.MemoryListSetName(tag))
    ok(c.MemoryListSetDescription(tag + " d"))
    c.MemorySetFrequency(145.5e6)
    c.MemorySetDemodulation(0)
    c.MemorySetBandWidth(3)
    c.MemorySetDfMeasurementTime(0.1)
    c.MemorySetFrequencySpan(12)
    c.MemorySetDfStep(23)
    c.MemorySetDescription(tag + " m")
    ok(c.MemorySetData(5))


def memory_state():
    return (c.MemoryListGetName()[1], c.MemoryListGetDescription()[1],
            [(c.MemoryListItemIsInUse(i)[1], c.MemoryGetDescription(i)[1]) for i in range(8)])


def fill_suppress(tag):
    ok(c.SuppressListClear())
    ok(c.SuppressListSetName(tag))
    ok(c.SuppressListSetDescription(tag + " d"))
    c.SuppressSetInclude(1)
    c.SuppressSetStartFrequency(1e6)
    c.SuppressSetStopFrequency(2e6)
    c.SuppressSetDescription(tag[:20])
    ok(c.SuppressSetData(3))


def suppress_rows():
    return [(c.SuppressIsInUse(i)[1], c.SuppressGetStartFrequency(i)[1], c.SuppressGetDescription(i)[1])
            for i in range(5)]


def suppress_state():
    return c.SuppressListGetName()[1], c.SuppressListGetDescription()[1], suppress_rows()


def fill_antenna(tag):
    ok(c.AntennaListClear())
    ok(c.AntennaListSetName(tag))
    ok(c.AntennaListSetDescription(tag + " d"))
    c.AntennaSetStartFrequency(1e6)
    c.AntennaSetStopFrequency(3e9)
    c.AntennaSetInclude(1)
    c.AntennaSetName(tag)
    ok(c.AntennaSetData(7))


def antenna_state():
    return (c.AntennaListGetName()[1], c.AntennaListGetDescription()[1],
            [(c.AntennaGetUsed(i)[1], c.AntennaGetInclude(i)[1], c.AntennaGetName(i)[1]) for i in range(9)])


def fill_kfactor(tag):
    ok(c.KfactorTableClear())
    ok(c.KfactorTableSetName(tag))
    ok(c.KfactorTableSetDescription(tag + " d"))
    for i, f in enumerate((1e6, 2e6, 3e6)):
        ok(c.KfactorInsert())
        ok(c.KfactorSetFrequency(i, f))
        ok(c.KfactorSetPassive(i, 1.5))


def kfactor_rows():
    return [c.KfactorGetFrequency(i)[1] for i in range(c.KfactorTableGetNumberOfKFactors()[1])]


def kfactor_state():
    return c.KfactorTableGetName()[1], c.KfactorTableGetDescription()[1], kfactor_rows()


# kind: (extension, fill, state, load, save)
KINDS = {
    "memory": (".memlst", fill_memory, memory_state, c.MemoryListLoadFile, c.MemoryListSaveFile),
    "suppress": (".suplst", fill_suppress, suppress_state, c.SuppressListLoadFile, c.SuppressListSaveFile),
    "antenna": (".antlst", fill_antenna, antenna_state, c.AntennaListLoadFile, c.AntennaListSaveFile),
    "k-factor": (".kfctab", fill_kfactor, kfactor_state, c.KfactorTableLoadFile, c.KfactorTableSaveFile),
}

# (file's kind, loader's kind): what the loader's list holds after the refusal, from the list
# as it was and the file's name. Pairs not named here keep the list as it was.
REFUSED_INSIDE = {
    ("k-factor", "suppress"): lambda before, name: (name, name + " d", [(0, 0.0, "")] * 5),
    ("suppress", "k-factor"): lambda before, name: (name, name + " d", []),
}


class OtherKindFiles(FolderCase):
    def test_each_kind_refuses_every_other_kinds_file(self):
        files = {}
        for kind, (ext, fill, state, _, save) in KINDS.items():
            fill("File " + kind)
            files[kind] = self.path("list" + ext)
            self.assertEqual(save(files[kind]), (0, None), kind)
        for loader, (_, fill, state, load_, _) in KINDS.items():
            for kind, path in files.items():
                with self.subTest(file=kind, loader=loader):
                    fill("Kept")
                    before = state()
                    if kind == loader:
                        fill("File " + kind)
                        written = state()
                        fill("Kept")
                        self.assertEqual(load_(path), (0, None))
                        self.assertEqual(state(), written)
                        continue
                    self.assertEqual(load_(path), (52, None))
                    left = REFUSED_INSIDE.get((kind, loader), lambda before, name: before)
                    self.assertEqual(state(), left(before, "File " + kind))
                    # A refused file is no reason to lose the list: the loader reads its own again.
                    self.assertEqual(load_(files[loader]), (0, None))

    def test_the_refusal_says_why(self):
        fill_kfactor("Kept")
        self.assertEqual(c.MemoryListSaveFile(self.path("m.memlst")), (0, None))
        self.assertEqual(c.KfactorTableLoadFile(self.path("m.memlst")), (52, None))
        self.assertEqual(c.GetExceptionStringQV(), (0, "File holds a list of another kind"))


if __name__ == "__main__":
    unittest.main()
