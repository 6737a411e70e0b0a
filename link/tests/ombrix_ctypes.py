"""ctypes bindings of libOmbrix.so for the tests, and the simulated instrument on the path."""

import ctypes
import os
import sys

SOURCE = os.environ.get("LUMIVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "instrument"))

from instrument_sim import SimInstrument  # noqa: E402,F401

BIN = os.environ.get("LUMIVO_BIN_DIR", os.path.join(SOURCE, "build", "bin"))
lib = ctypes.CDLL(os.path.join(BIN, "libOmbrix.so"))
_libc = ctypes.CDLL(None)
_libc.free.argtypes = [ctypes.c_void_p]

S16 = ctypes.c_int16
P16 = ctypes.POINTER(ctypes.c_int16)
PTXT = ctypes.POINTER(ctypes.c_char_p)
PD = ctypes.POINTER(ctypes.c_double)
I32 = ctypes.c_int32

_sigs = {
    "scpiConnect": (ctypes.c_void_p, [P16, S16, ctypes.c_char_p, S16, I32]),
    "scpiGetConnected": (S16, []),
    "scpiCheckConnection": (S16, []),
    "scpiDisconnect": (None, []),
    "scpiSend": (None, [P16, PTXT]),
    "scpiSendCommand": (ctypes.c_void_p, [P16, PTXT]),
    "scpiSendRecvCommand": (ctypes.c_void_p, [P16, PTXT, I32]),
    "scpiGetFileFromStream": (None, [P16, PTXT, I32]),
    "scpiGetCurrentDirectory": (ctypes.c_void_p, [P16]),
    "scpiSetCurrentDirectory": (None, [P16, PTXT]),
    "scpiCreateDirectory": (None, [P16, PTXT]),
    "scpiRemoveDirectory": (None, [P16, PTXT]),
    "scpiRename": (None, [P16, PTXT, PTXT]),
    "scpiGetFile": (None, [P16, PTXT, PTXT, I32]),
    "scpiPutFile": (None, [P16, PTXT, PTXT, I32]),
    "scpiRemoveFile": (None, [P16, PTXT]),
    "scpiFindFile": (S16, [P16, PTXT, P16]),
    "scpiStartFindAllFiles": (None, [P16, P16, PD, PD]),
    "scpiGetNextFile": (ctypes.c_void_p, [P16] + [P16] * 8),
    "scpiGetPutFileProgress": (None, [P16, ctypes.POINTER(I32)]),
    "scpiRemoveKfactorTableFile": (None, [P16, PTXT]),
    "scpiRemoveCorrectionSetFile": (None, [P16, PTXT]),
    "scpiFindInKfactorTableFiles": (S16, [P16, PTXT, P16]),
    "scpiFindInCorrectionSetFiles": (S16, [P16, PTXT, P16]),
    "scpiGetActiveDatasetFile": (None, [P16, PTXT, I32]),
    "scpiPutActiveDatasetFile": (None, [P16, PTXT, I32]),
    "scpiStart": (ctypes.c_void_p, [P16, ctypes.c_char_p, S16, I32]),
}
for kind in ("Antenna", "Kfactor", "Memory", "Suppress", "CorrectionSet"):
    _sigs["scpiStartFind%sFiles" % ("%sList" % kind if kind in ("Antenna", "Memory", "Suppress")
                                    else "%sTable" % kind if kind == "Kfactor" else kind)] = (None, [P16, P16, PD, PD])
for name in ("AntennaList", "KfactorTable", "MemoryList", "SuppressList", "CorrectionSet"):
    _sigs["scpiGet%sFile" % name] = (None, [P16, PTXT, PTXT, I32])
    _sigs["scpiPut%sFile" % name] = (None, [P16, PTXT, PTXT, I32])
for fname, (res, args) in _sigs.items():
    f = getattr(lib, fname)
    f.restype = res
    f.argtypes = args


def txt(s):
    """A text argument: a pointer to the caller's string pointer."""
    if isinstance(s, str):
        s = s.encode("cp1252")
    return ctypes.pointer(ctypes.c_char_p(s))


def take_bstr(ptr):
    """Reads and frees a BSTR; None for null."""
    if not ptr:
        return None
    n = ctypes.c_uint32.from_address(ptr - 4).value
    value = ctypes.string_at(ptr, n).decode("utf-16-le")
    _libc.free(ptr - 4)
    return value


class Status:
    def __init__(self, value=-7):
        self.v = S16(value)
        self.p = ctypes.pointer(self.v)

    @property
    def value(self):
        return self.v.value


def connect(port, mode=1, timeout=2000, host=b"127.0.0.1"):
    st = Status()
    answer = take_bstr(lib.scpiConnect(st.p, mode, host, port, timeout))
    return st.value, answer


def next_file():
    st = Status()
    vals = [S16(-1) for _ in range(8)]
    name = take_bstr(lib.scpiGetNextFile(st.p, *[ctypes.pointer(v) for v in vals]))
    d, last, y, mo, day, h, mi, s = [v.value for v in vals]
    return st.value, name, d, last, (y, mo, day, h, mi, s)


def catalog(fn):
    st, no = Status(), S16(-1)
    used, free = ctypes.c_double(-1), ctypes.c_double(-1)
    fn(st.p, ctypes.pointer(no), ctypes.pointer(used), ctypes.pointer(free))
    entries = []
    if st.value == 0 and no.value == 0:
        while True:
            s, name, d, last, when = next_file()
            if s != 0:
                break
            entries.append((name, d, when))
            if last:
                break
    return st.value, no.value, used.value, free.value, entries
