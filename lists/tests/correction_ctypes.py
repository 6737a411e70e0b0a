"""ctypes view of libDorvane's correction-set records and arrays of records (shared by the tests)."""
import ctypes
import os
import struct

LIB = ctypes.CDLL(os.path.join(os.environ["LUMIVO_BIN_DIR"], "libDorvane.so"))

FIXED_SIZE = 0x0010


class SafeArray(ctypes.Structure):
    _fields_ = [("dims", ctypes.c_uint16), ("features", ctypes.c_uint16), ("elementSize", ctypes.c_uint32),
                ("locks", ctypes.c_uint32), ("data", ctypes.c_void_p), ("record", ctypes.c_void_p),
                ("elements", ctypes.c_uint32), ("lowerBound", ctypes.c_int32)]


PSA = ctypes.POINTER(SafeArray)


class KFactorRec(ctypes.Structure):
    _pack_ = 4
    _fields_ = [("used", ctypes.c_int32), ("frequency", ctypes.c_double), ("active", ctypes.c_double),
                ("passive", ctypes.c_double)]


class OmniRec(ctypes.Structure):
    _pack_ = 4
    _fields_ = [("used", ctypes.c_int32), ("frequency", ctypes.c_double), ("value", ctypes.c_double)]


class AzimRec(ctypes.Structure):
    _pack_ = 4
    _fields_ = [("used", ctypes.c_int32), ("freq", ctypes.c_double), ("values", PSA)]


class ModIdentRec(ctypes.Structure):
    _pack_ = 4
    _fields_ = [(n, ctypes.c_int32) for n in (
        "partnumber_0", "partnumber_1", "partnumber_2", "hwcode", "product_idx_major", "product_idx_minor",
        "sn_major", "sn_minor", "readcode", "testinstr_major", "testinstr_minor")] + [("name", ctypes.c_void_p)]


class HeaderRec(ctypes.Structure):
    _pack_ = 4
    _fields_ = [("antennaName", ctypes.c_void_p), ("manufacturerName", ctypes.c_void_p),
                ("antennaCode", ctypes.c_int16), ("antennaType", ctypes.c_int16),
                ("startFreq", ctypes.c_double), ("stopFreq", ctypes.c_double),
                ("year", ctypes.c_int16), ("month", ctypes.c_int16), ("day", ctypes.c_int16)]


assert ctypes.sizeof(KFactorRec) == 28 and ctypes.sizeof(OmniRec) == 20 and ctypes.sizeof(AzimRec) == 20
assert ctypes.sizeof(ModIdentRec) == 52 and ctypes.sizeof(HeaderRec) == 44

for _name in ("AntCorrGetKFactor", "AntCorrSortKFactor", "AntCorrGetOmniphase", "AntCorrSortOmniphase",
              "AntCorrGetAzimuth", "AntCorrSortAzimuth"):
    getattr(LIB, _name).argtypes = [ctypes.POINTER(PSA), ctypes.POINTER(ctypes.c_int16)]
for _name in ("AntCorrSetKFactor", "AntCorrSetOmniphase", "AntCorrSetAzimuth"):
    getattr(LIB, _name).argtypes = [ctypes.POINTER(PSA)]
for _name in ("AntCorrLoadFile", "AntCorrSaveFile", "AntCorrCreateSampleBin"):
    getattr(LIB, _name).argtypes = [ctypes.POINTER(ctypes.c_char_p)]
for _f in ("AntCorrLoadFile", "AntCorrSaveFile", "AntCorrCreateNew", "AntCorrGetFileName", "AntCorrGetHeader",
           "AntCorrSetHeader", "AntCorrGetModIdent", "AntCorrSetModIdent", "AntCorrGetKFactor",
           "AntCorrSetKFactor", "AntCorrSortKFactor", "AntCorrGetOmniphase", "AntCorrSetOmniphase",
           "AntCorrSortOmniphase", "AntCorrGetAzimuth", "AntCorrSetAzimuth", "AntCorrSortAzimuth",
           "AntCorrDebug", "AntCorrCreateSampleBin"):
    getattr(LIB, _f).restype = ctypes.c_int16
LIB.AntCorrGetFileName.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
LIB.AntCorrGetHeader.argtypes = [ctypes.POINTER(HeaderRec)]
LIB.AntCorrSetHeader.argtypes = [ctypes.POINTER(HeaderRec)]
LIB.AntCorrGetModIdent.argtypes = [ctypes.POINTER(ModIdentRec)]
LIB.AntCorrSetModIdent.argtypes = [ctypes.POINTER(ModIdentRec)]
LIB.AntCorrDebug.argtypes = [ctypes.c_int32]
LIB.GetExceptionStringQV.restype = ctypes.c_void_p
LIB.GetExceptionStringQV.argtypes = [ctypes.POINTER(ctypes.c_int16)]


def bstr_text(ptr):
    """Text of a UTF-16 BSTR (the byte count stands in the four bytes before it)."""
    if not ptr:
        return None
    n = ctypes.c_uint32.from_address(ptr - 4).value
    return ctypes.string_at(ptr, n).decode("utf-16-le")


def last_exception():
    err = ctypes.c_int16(-1)
    return bstr_text(LIB.GetExceptionStringQV(ctypes.byref(err)))


def path_arg(path):
    return ctypes.byref(ctypes.c_char_p(os.fsencode(path) if path is not None else None))


class CallerArray:
    """An array of records that the caller owns: marked fixed-size, never moved by the library."""

    def __init__(self, rec_type, records):
        self.items = (rec_type * max(len(records), 1))(*records)
        self.desc = SafeArray(1, FIXED_SIZE, ctypes.sizeof(rec_type), 0,
                              ctypes.cast(self.items, ctypes.c_void_p), None, len(records), 0)
        self.ptr = PSA(self.desc)


def caller_doubles(values):
    """A fixed-size array of doubles for an azimuth record; kept alive by the returned tuple."""
    data = (ctypes.c_double * max(len(values), 1))(*values)
    desc = SafeArray(1, FIXED_SIZE, 8, 0, ctypes.cast(data, ctypes.c_void_p), None, len(values), 0)
    return PSA(desc), (data, desc)


def records(psa, rec_type):
    """The records of an array the library filled."""
    a = psa.contents
    assert a.dims == 1 and a.elementSize == ctypes.sizeof(rec_type)
    if a.elements == 0:
        return []
    return list((rec_type * a.elements).from_address(a.data))


def doubles(psa):
    a = psa.contents
    assert a.elementSize == 8
    return list((ctypes.c_double * a.elements).from_address(a.data)) if a.elements else []


# ---- independent reading of a ".BIN" file ----

def words_sum(block):
    n = len(block) // 2
    return sum(struct.unpack_from("<%dH" % n, block)) & 0xFFFF


def parse_set(data):
    """Blocks of a correction-set file as (id, bytes), checking every checksum on the way."""
    assert words_sum(data[:44]) == 0, "module block checksum"
    blocks = [(struct.unpack_from("<H", data)[0], data[:44])]
    pos = 44
    while True:
        bid, length = struct.unpack_from("<HH", data, pos)
        if bid == 0xFFFF:
            assert length == 0 and pos + 4 == len(data), "end block last"
            return blocks
        block = data[pos:pos + length]
        assert words_sum(block) == 0, "checksum of block %d" % bid
        blocks.append((bid, block))
        pos += length


def points_block(bid, preamp, mode, pol, points):
    body = struct.pack("<BBB3xH", preamp, mode, pol, 2 * len(points))
    for f, v in points:
        body += struct.pack("<dd", f, v)
    return seal(struct.pack("<HHHH", bid, 8 + len(body), 0, 0) + body)


def azimuth_block(freq, values):
    body = struct.pack("<dBBH", freq, 0, 0, len(values)) + b"".join(struct.pack("<f", v) for v in values)
    return seal(struct.pack("<HHHH", 18340, 8 + len(body), 0, 0) + body)


def seal(block):
    """The block with its checksum word set (words sum to 0)."""
    block = bytearray(block)
    block[4:6] = b"\0\0"
    s = words_sum(bytes(block))
    block[4:6] = struct.pack("<H", (0x10000 - s) & 0xFFFF)
    return bytes(block)


def ident_block(code=49, date=(2011, 6, 8), begin=20e6, end=1e9, atype=1, model=b"Corvan", maker=b"Tarvenix"):
    def name(b):  # as the instrument writes it; a 20-byte name fills the field without a terminator
        return b if len(b) == 20 else b[:19].ljust(19, b" ") + b"\0"
    body = struct.pack("<HHHHddH", code, *date, begin, end, atype) + b"\0" * 18 + name(model) + name(maker)
    return seal(struct.pack("<HHHH", 18300, 92, 0, 0) + body)


def module_block(total, part=0, group3=0, hw=0, pidx=0, sn=0, date=0, readcode=0, testinstr=0, name=b""):
    body = struct.pack("<IIBBHIHHH", total, part, group3, hw, pidx, sn, date, readcode, testinstr) + name.ljust(14, b"\0")
    return seal(struct.pack("<HHHH", 2, 44, 0, 32) + body)


def build_set(blocks, end=True, **module):
    """A whole file from its blocks after the module block (which is built last, with the size)."""
    rest = b"".join(blocks) + (b"\xff\xff\0\0" if end else b"")
    return module_block(44 + len(rest), **module) + rest
