"""Loads libDorvane.so for the ctypes tests and types its exports from include/dorvane.h."""
import ctypes
import os
import re
import struct
import tempfile
import unittest

_TYPES = {
    "void": None,
    "int16_t": ctypes.c_int16,
    "int32_t": ctypes.c_int32,
    "uint32_t": ctypes.c_uint32,
    "double": ctypes.c_double,
    "int16_t*": ctypes.POINTER(ctypes.c_int16),
    "int32_t*": ctypes.POINTER(ctypes.c_int32),
    "double*": ctypes.POINTER(ctypes.c_double),
    "const char**": ctypes.POINTER(ctypes.c_char_p),
    "BSTR": ctypes.c_void_p,
}


def _ctype(text):
    text = " ".join(text.replace("*", " * ").split()).replace(" *", "*")
    return _TYPES[text]


def load():
    bin_dir = os.environ.get("LUMIVO_BIN_DIR", "")
    lib = ctypes.CDLL(os.path.join(bin_dir, "libDorvane.so"))
    src = os.environ.get("LUMIVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
    header = open(os.path.join(src, "lists", "include", "dorvane.h")).read()
    for m in re.finditer(r"LUMIVO_EXPORT\s+([\w\s\*]+?)\s*\b(\w+)\(([^)]*)\);", header):
        ret, name, args = m.groups()
        try:
            restype = _ctype(ret)
            argtypes = []
            for a in filter(None, (x.strip() for x in args.split(","))):
                argtypes.append(_ctype(a.rsplit(" ", 1)[0] if not a.endswith("*") else a))
        except KeyError:
            continue  # a type these tests do not need
        if not hasattr(lib, name):
            continue  # declared by a family not built into this library yet
        fn = getattr(lib, name)
        fn.restype = restype
        fn.argtypes = argtypes
    return lib


_libc = ctypes.CDLL(None)
_libc.free.argtypes = [ctypes.c_void_p]


def bstr(ptr):
    """Text of a BSTR from the library, which the caller owns: read it, then free it."""
    if not ptr:
        return None
    nbytes = ctypes.c_uint32.from_address(ptr - 4).value
    text = ctypes.string_at(ptr, nbytes).decode("utf-16-le")
    _libc.free(ptr - 4)
    return text


def ansi(text):
    """A pointer to a pointer to ANSI (Windows-1252) text, as the exports take text."""
    if text is None:
        return ctypes.pointer(ctypes.c_char_p(None))
    raw = text if isinstance(text, bytes) else text.encode("cp1252")
    return ctypes.pointer(ctypes.c_char_p(raw))


class Calls:
    """Calls exports with the error code first: c.Name(args) -> (err, out value or text)."""

    def __init__(self, lib):
        self.lib = lib

    def __getattr__(self, name):
        fn = getattr(self.lib, name)

        def call(*args, err_in=-99):
            err = ctypes.c_int16(err_in)
            argtypes = fn.argtypes[1:]
            out = None
            real = []
            for i, t in enumerate(argtypes):
                if i < len(args):
                    a = args[i]
                    real.append(ansi(a) if t is _TYPES["const char**"] and not isinstance(a, ctypes._Pointer) else a)
                else:  # trailing out argument
                    out = t._type_(-77)
                    real.append(ctypes.byref(out))
            res = fn(ctypes.byref(err), *real)
            if fn.restype is ctypes.c_void_p:
                return err.value, bstr(res)
            return err.value, (out.value if out is not None else None)

        return call


# ---- an encoder of the list file format written from the format's description ----

def tc(code):
    return bytes([code])


def wstr(text):
    raw = text.encode("utf-8")
    return tc(16) + struct.pack("<I", len(raw)) + raw


def bstring(raw):
    return tc(15) + struct.pack("<I", len(raw)) + raw


def f64(v):
    return tc(13) + struct.pack("<d", v)


def u32(v):
    return tc(7) + struct.pack("<I", v)


def enum(v):
    return tc(20) + struct.pack("<i", v)


def boolean(v):
    return tc(0) + bytes([1 if v else 0])


def body(members):
    """An object body from (id, encoded value) pairs, in the order given."""
    return b"".join(bytes([i]) + v for i, v in members) + b"\xff"


def collection(count, element_code, payloads):
    return tc(18) + struct.pack("<I", count) + tc(element_code) + b"".join(payloads)


def list_file(object_body, creator=b"Norvik"):
    return bstring(b"Zephra") + bstring(creator) + tc(17) + object_body


class FolderCase(unittest.TestCase):
    """A case with a fresh folder of its own: folder is its path, path(name) a file in it."""

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.folder = tmp.name

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)
