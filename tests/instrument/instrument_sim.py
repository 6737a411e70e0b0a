#!/usr/bin/python3
"""Simulated instrument: the SCPI peer of the link, transfer and screen-fetch tests.

Listens on 127.0.0.1 (TCP) and speaks the instrument's SCPI: command lines ended by LF,
";"-joined answers, the error query "SYST:ERR:CODE?", IEEE 488.2 definite-length blocks.
Files live in a temporary folder (or --store DIR): "fs/" is the instrument file system
(current directory "\\Public" at start), "lists/<kind>/" holds the lists.

Served: *IDN?, *WAI, *CLS, SYST:ERR:CODE?; MMEM:CDIR[?], MMEM:MDIR, MMEM:RDIR, MMEM:MOVE,
MMEM:DEL, MMEM:CAT?, MMEM:CAT:DIR?, MMEM:FILE[?]; list read/write/catalog for
MEM:CONF (memory), TRAC:SUPP:CONF (suppress; TRACE: accepted), ROUT:PATH:CONF (antenna),
ROUT:PATH:KFAC:CONF (k-factor tables, by name; ROUT:PATH:KFAC:DEL), SENS:CORR:ANT:CONF
(correction sets, by name; SENS:CORR:ANT:CONF:DEL), SYST:SET (active data set);
DISP:WIND:FETC? (a small PNG screen as a block). Unknown commands queue error -113, a
missing file -256. A query for a missing list sends no block (the client times out).

Command line (the chosen port is printed alone on stdout's first line):
  instrument_sim.py [--port N] [--idn TEXT] [--store DIR] [--log FILE] [--screen PNG]
                    [--catalog text|numeric] [--catalog-split] [--plain]
                    [--fault HEADER=KIND[:ARG][@once] ...] [--lifetime SECONDS]
  --port 0 picks a free port (default 5555 from scripts/instrument-sim, 0 here).
  --store DIR uses (and keeps) DIR as the file store; tests may fill it before the start:
  DIR/fs/Public/... is "\\Public\\...", DIR/lists/<kind>/<NAME.EXT> a list, kinds memory,
  suppress, antenna, dataset (one file each) and kfactor, corrset (any number); catalog
  dates are the files' modification times.
  --screen PNG serves that file's bytes for DISP:WIND:FETC? (default: an 8x6 PNG).
  --catalog numeric sends catalogs in the numeric form; --catalog-split one entry a line.
  --log FILE gets every received line, one per line, with bytes outside printable
  ASCII and the backslash written as \\xHH and \\\\ (lines of the SIM: side channel left out).
  --plain greets every connection with the start sequence ("Tarvenix start", "OK"),
  answers "scpi" with "scpi", sends "SCPI ready", "port <port>", "OK", then speaks SCPI.
  The process ends when its parent ends, or after --lifetime seconds (default 900).

Faults (HEADER is the command as sent, e.g. "MEM:CONF?", "*IDN?", or "START" for the
start sequence; @once removes the fault after its first use):
  silent            no answer at all to the line holding the command
  close             close the connection instead of answering
  reset             close the connection with a TCP reset
  slow:S            wait S seconds before answering
  chunked           send the answer in 3-byte pieces
  error:CODE        queue CODE for the error query (the command still runs)
  close-mid-block   send the block header and half the data, then close
  short-block       announce 10 more bytes than sent, then go quiet
  wrong-length:N    announce the data length plus N (N may be negative)
  bad-header        send "#0" (indefinite length) in front of the data
  bad-terminator    end the block with "X" in place of LF
  crlf              end the block with CR LF
  drip:S            send the answer one byte every S seconds
  extra-line        send an unasked line shortly after the answer (noted in LOG.unasked once sent)
Faults can also be set while running by the line SIM:FAULT "HEADER=KIND..." and cleared
by SIM:FAULT:CLEAR, e.g. through scpiSend.

Python:
  from instrument_sim import SimInstrument
  with SimInstrument(idn="Tarvenix,Quarn,1,1.0") as sim:   # started on a free port
      sim.port, sim.store, sim.lines (raw bytes of every received line, LF included),
      sim.connections / sim.closed (connections accepted / ended)
      sim.set_fault("MEM:CONF?", "close-mid-block"); sim.clear_faults()
      sim.put_list("memory", "MyList.MEMLST", b"..."), sim.get_list("memory")
      sim.put_named("kfactor" | "corrset", "T1.KFCTAB", b"..."), sim.get_named(...)
      sim.put_file("\\\\Public\\\\a.txt", b"..."), sim.read_file(...), sim.screen_png
"""

import argparse
import os
import re
import shutil
import signal
import socket
import socketserver
import struct
import sys
import tempfile
import threading
import time
import zlib

DEFAULT_IDN = "Tarvenix,Quarn,100123/004,2.10"
FREE_SPACE = 1000000

# Canonical (short) mnemonics of the long forms the instrument also accepts.
_SHORT = {
    "TRACE": "TRAC", "ROUTE": "ROUT", "MEMORY": "MEM", "SENSE": "SENS", "CORRECTION": "CORR",
    "ANTENNA": "ANT", "CONFIGURE": "CONF", "SUPPRESS": "SUPP", "SYSTEM": "SYST", "ERROR": "ERR",
    "CATALOG": "CAT", "DIRECTORY": "DIR", "MMEMORY": "MMEM", "DISPLAY": "DISP", "WINDOW": "WIND",
    "FETCH": "FETC", "DELETE": "DEL", "KFACTOR": "KFAC", "SETTINGS": "SET",
}

# Single lists: kind -> (header, suffix, default name).
SINGLE_LISTS = {
    "memory": ("MEM:CONF", ".MEMLST", "MEMORY.MEMLST"),
    "suppress": ("TRAC:SUPP:CONF", ".SUPLST", "SUPPRESS.SUPLST"),
    "antenna": ("ROUT:PATH:CONF", ".ANTLST", "ANTENNA.ANTLST"),
    "dataset": ("SYST:SET", ".SET", "ACTIVE.SET"),
}
# Lists stored by name: kind -> (header, delete header).
NAMED_LISTS = {
    "kfactor": ("ROUT:PATH:KFAC:CONF", "ROUT:PATH:KFAC:DEL"),
    "corrset": ("SENS:CORR:ANT:CONF", "SENS:CORR:ANT:CONF:DEL"),
}


def canonical(header):
    parts = header.lstrip(":").upper().split(":")
    return ":".join(_SHORT.get(p.rstrip("?"), p.rstrip("?")) + ("?" if p.endswith("?") else "") for p in parts)


def make_png(width=8, height=6):
    """A small RGB picture as PNG bytes (stripes, so that a viewer shows something)."""
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(((x * 32) & 255, (y * 40) & 255, 128)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def block(data):
    length = str(len(data)).encode()
    return b"#" + str(len(length)).encode() + length + data


def escape_line(raw):
    out = []
    for b in raw:
        if b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02X" % b)
    return "".join(out)


class _Closed(Exception):
    pass


class Fault:
    def __init__(self, rule):
        header, _, rest = rule.partition("=")
        self.once = rest.endswith("@once")
        if self.once:
            rest = rest[:-5]
        self.kind, _, self.arg = rest.partition(":")
        self.header = canonical(header) if header.upper() != "START" else "START"


class SimInstrument:
    """The simulated instrument; start() serves in background threads."""

    def __init__(self, port=0, idn=DEFAULT_IDN, store=None, log=None, catalog="text",
                 catalog_split=False, plain=False, faults=()):
        self.requested_port = port
        self.idn = idn
        self._own_store = store is None
        self.store = store or tempfile.mkdtemp(prefix="instrument-sim-")
        os.makedirs(os.path.join(self.store, "fs", "Public"), exist_ok=True)
        for kind in list(SINGLE_LISTS) + list(NAMED_LISTS):
            os.makedirs(os.path.join(self.store, "lists", kind), exist_ok=True)
        self.log_path = log
        self.catalog = catalog
        self.catalog_split = catalog_split
        self.plain = plain
        self.cwd = "\\Public"
        self.errors = []
        self.lines = []
        self.connections = 0
        self.closed = 0
        self.screen_png = make_png()
        self._faults = {}
        self._lock = threading.RLock()
        self._server = None
        self._thread = None
        for rule in faults:
            self.add_fault(rule)

    # ---- life ----
    def start(self):
        sim = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                sim._serve(self.request)

        class Server(socketserver.ThreadingTCPServer):
            allow_reuse_address = True
            daemon_threads = True

        self._server = Server(("127.0.0.1", self.requested_port), Handler)
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, kwargs={"poll_interval": 0.05},
                                        daemon=True)
        self._thread.start()
        return self

    def stop(self):
        if self._server:
            self._server.shutdown()
            self._server.server_close()
            self._server = None
        if self._own_store:
            shutil.rmtree(self.store, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # ---- faults ----
    def add_fault(self, rule):
        f = Fault(rule)
        with self._lock:
            self._faults[f.header] = f

    def set_fault(self, header, kind, arg=None, once=False):
        self.add_fault("%s=%s%s%s" % (header, kind, "" if arg is None else ":%s" % arg, "@once" if once else ""))

    def clear_faults(self):
        with self._lock:
            self._faults.clear()

    def _fault(self, header):
        with self._lock:
            f = self._faults.get(header)
            if f and f.once:
                del self._faults[header]
            return f

    # ---- store ----
    def _fs_path(self, inst_path):
        """Host path of an instrument path; None when it would leave the store."""
        path = inst_path if inst_path.startswith("\\") else self.cwd.rstrip("\\") + "\\" + inst_path
        parts = []
        for p in path.replace("/", "\\").split("\\"):
            if p in ("", "."):
                continue
            if p == ".." or "\x00" in p:
                return None
            parts.append(p)
        return os.path.join(self.store, "fs", *parts), "\\" + "\\".join(parts)

    def _list_dir(self, kind):
        return os.path.join(self.store, "lists", kind)

    def _single_file(self, kind):
        d = self._list_dir(kind)
        names = sorted(os.listdir(d))
        return os.path.join(d, names[0]) if names else None

    def put_list(self, kind, name, data, mtime=None):
        d = self._list_dir(kind)
        for old in os.listdir(d):
            os.remove(os.path.join(d, old))
        self._write(os.path.join(d, name), data, mtime)

    def get_list(self, kind):
        f = self._single_file(kind)
        return _read(f) if f else None

    def put_named(self, kind, name, data, mtime=None):
        existing = self._named_path(kind, name)
        if existing:
            os.remove(existing)
        self._write(os.path.join(self._list_dir(kind), name), data, mtime)

    def get_named(self, kind, name):
        p = self._named_path(kind, name)
        return _read(p) if p else None

    def _named_path(self, kind, name):
        d = self._list_dir(kind)
        for n in os.listdir(d):
            if n.lower() == name.lower():
                return os.path.join(d, n)
        return None

    def put_file(self, inst_path, data, mtime=None):
        host, _ = self._fs_path(inst_path)
        os.makedirs(os.path.dirname(host), exist_ok=True)
        self._write(host, data, mtime)

    def read_file(self, inst_path):
        host, _ = self._fs_path(inst_path)
        return _read(host) if os.path.isfile(host) else None

    def make_dir(self, inst_path, mtime=None):
        host, _ = self._fs_path(inst_path)
        os.makedirs(host, exist_ok=True)
        if mtime is not None:
            os.utime(host, (mtime, mtime))

    @staticmethod
    def _write(path, data, mtime):
        with open(path, "wb") as f:
            f.write(data)
        if mtime is not None:
            os.utime(path, (mtime, mtime))

    # ---- catalogs ----
    def _used(self):
        total = 0
        for root, _, files in os.walk(self.store):
            total += sum(os.path.getsize(os.path.join(root, f)) for f in files)
        return total

    def _file_entry(self, number, filename, mtime):
        name, dot, ext = filename.rpartition(".")
        if not dot:
            name, ext = filename, ""
        t = time.localtime(mtime)
        if self.catalog == "numeric":
            return "%s,%s,%d,%04d,%02d,%02d,%02d,%02d,%02d" % (name, ext, number, t.tm_year, t.tm_mon, t.tm_mday,
                                                               t.tm_hour, t.tm_min, t.tm_sec)
        return "%s, %s, %d, %02d-%02d-%04d, %02d:%02d:%02d" % (name, "." + ext if dot else "", number, t.tm_mday,
                                                               t.tm_mon, t.tm_year, t.tm_hour, t.tm_min, t.tm_sec)

    def _dir_entry(self, name, mtime):
        t = time.localtime(mtime)
        if self.catalog == "numeric":
            return "%s,%04d,%02d,%02d,%02d,%02d,%02d" % (name, t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min,
                                                         t.tm_sec)
        return "%s, %02d-%02d-%04d, %02d:%02d:%02d" % (name, t.tm_mday, t.tm_mon, t.tm_year, t.tm_hour, t.tm_min,
                                                       t.tm_sec)

    def _catalog(self, entries):
        head = "%d,%d" % (self._used(), FREE_SPACE)
        if not entries:
            return head.encode("latin-1")
        if self.catalog_split:
            # One entry per line; every line but the last ends with a comma.
            return (head + ",\n" + ",\n".join(entries)).encode("latin-1")
        return (head + "," + ",".join(entries)).encode("latin-1")

    def _files_in(self, folder):
        out = []
        for n in sorted(os.listdir(folder)):
            p = os.path.join(folder, n)
            out.append((n, os.path.getmtime(p), os.path.isdir(p)))
        return out

    # ---- connection ----
    def _serve(self, conn):
        with self._lock:
            self.connections += 1
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        reader = conn.makefile("rb")
        try:
            if self.plain:
                self._start_sequence(conn, reader)
            while True:
                line, commands = self._read_line(reader)
                if line is None:
                    return
                if not line.lstrip(b":").upper().startswith(b"SIM:"):
                    self._log(line)
                self._run_line(conn, reader, commands)
        except (_Closed, OSError):
            pass
        finally:
            with self._lock:
                self.closed += 1
            try:
                reader.close()
                conn.close()
            except OSError:
                pass

    def _log(self, line):
        with self._lock:
            self.lines.append(line)
            if self.log_path:
                with open(self.log_path, "a", encoding="ascii") as f:
                    f.write(escape_line(line.rstrip(b"\n")) + "\n")

    def _start_sequence(self, conn, reader):
        fault = self._fault("START")
        if fault and fault.kind in ("close", "reset"):
            conn.sendall(b"Tarvenix start\n")
            raise _Closed()
        conn.sendall(b"Tarvenix start\nOK\n")
        while True:
            raw = reader.readline()
            if not raw:
                raise _Closed()
            self._log(raw)
            if raw.strip() == b"scpi":
                break
        conn.sendall(b"scpi\nSCPI ready\nport %d\nOK\n" % self.port)

    @staticmethod
    def _read_line(reader):
        """One command line, blocks included; returns (raw bytes, [(text, block or None)])."""
        raw = bytearray()
        commands = []
        text = bytearray()
        data = None
        quoted = False
        while True:
            c = reader.read(1)
            if not c:
                return None, None
            raw += c
            if c == b"\n":
                commands.append((bytes(text), data))
                return bytes(raw), commands
            if c == b'"':
                quoted = not quoted
            if c == b"#" and not quoted:
                digit = reader.read(1)
                raw += digit
                if digit and digit in b"123456789":
                    digits = reader.read(int(digit))
                    raw += digits
                    try:
                        length = int(digits)
                    except ValueError:
                        length = 0
                    data = reader.read(length)
                    raw += data
                    text += b"#"
                    continue
                text += c + digit
                continue
            if c == b";" and not quoted:
                commands.append((bytes(text), data))
                text = bytearray()
                data = None
                continue
            text += c

    def _run_line(self, conn, reader, commands):
        answers = []
        faults = []
        for text, data in commands:
            text = text.decode("latin-1").strip()
            if not text:
                continue
            header, _, args = text.partition(" ")
            key = canonical(header)
            fault = self._fault(key)
            if fault:
                faults.append(fault)
                if fault.kind == "error":
                    with self._lock:
                        self.errors.append(int(fault.arg or -200))
                if fault.kind in ("close", "reset"):
                    self._close(conn, fault.kind == "reset")
            answer = self._command(key, args.strip(), data)
            if answer is not None:
                answers.append((answer, fault))
        if not answers:
            return
        if any(f.kind == "silent" for f in faults):
            return
        for f in faults:
            if f.kind == "slow":
                time.sleep(float(f.arg or 1))
        out = bytearray()
        for i, (answer, fault) in enumerate(answers):
            if i:
                out += b";"
            if isinstance(answer, Block):
                out += self._block_bytes(conn, reader, answer.data, fault, out)
            else:
                out += answer
        out += b"\n"
        drip = next((f for f in faults if f.kind == "drip"), None)
        if drip:
            for i in range(len(out)):
                conn.sendall(out[i:i + 1])
                time.sleep(float(drip.arg or 1))
        elif any(f.kind == "chunked" for f in faults):
            for i in range(0, len(out), 3):
                conn.sendall(out[i:i + 3])
                time.sleep(0.002)
        else:
            conn.sendall(out)
        if any(f.kind == "extra-line" for f in faults):
            time.sleep(0.05)
            conn.sendall(b"unasked\n")
            # A test waits for this note rather than guessing how long the line takes.
            if self.log_path:
                with open(self.log_path + ".unasked", "a", encoding="ascii") as f:
                    f.write("sent\n")

    def _block_bytes(self, conn, reader, data, fault, sent_before):
        kind = fault.kind if fault else None
        if kind == "close-mid-block":
            whole = block(data)
            conn.sendall(bytes(sent_before) + whole[: len(whole) - len(data) + len(data) // 2])
            self._close(conn, False)
        if kind == "short-block":
            conn.sendall(bytes(sent_before) + block_with_length(data, len(data) + 10))
            # Quiet from here on: read and drop whatever comes until the client goes.
            while reader.read(1):
                pass
            raise _Closed()
        if kind == "wrong-length":
            return block_with_length(data, len(data) + int(fault.arg or 1))
        if kind == "bad-header":
            return b"#0" + data
        if kind == "bad-terminator":
            return block(data) + b"X"
        if kind == "crlf":
            return block(data) + b"\r"
        return block(data)

    @staticmethod
    def _close(conn, reset):
        if reset:
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        conn.close()
        raise _Closed()

    # ---- commands ----
    def _error(self, code):
        with self._lock:
            self.errors.append(code)

    def _command(self, key, args, data):
        names = re.findall(r'"([^"]*)"', args)
        if key == "*IDN?":
            return self.idn.encode("latin-1")
        if key in ("*WAI", "*OPC"):
            return None
        if key == "*CLS":
            with self._lock:
                self.errors.clear()
            return None
        if key == "SYST:ERR:CODE?":
            with self._lock:
                code = self.errors.pop(0) if self.errors else 0
            return str(code).encode()
        if key == "SIM:FAULT":
            for n in names:
                self.add_fault(n)
            return None
        if key == "SIM:FAULT:CLEAR":
            self.clear_faults()
            return None
        if key == "DISP:WIND:FETC?":
            return Block(self.screen_png)
        if key.startswith("MMEM:"):
            return self._mmem(key, names, data)
        for kind, (head, suffix, default) in SINGLE_LISTS.items():
            if key == head + "?":
                f = self._single_file(kind)
                if f is None:
                    self._error(-256)
                    return None
                return Block(_read(f))
            if key == head:
                if data is None:
                    self._error(-109)
                    return None
                current = self._single_file(kind)
                self.put_list(kind, os.path.basename(current) if current else default, data)
                return None
            if key == head + ":CAT?":
                f = self._single_file(kind)
                entries = [self._file_entry(1, os.path.basename(f), os.path.getmtime(f))] if f else []
                return self._catalog(entries)
        for kind, (head, delete) in NAMED_LISTS.items():
            if key == head + "?":
                p = self._named_path(kind, names[0]) if names else None
                if p is None:
                    self._error(-256)
                    return None
                return Block(_read(p))
            if key == head:
                if data is None or not names or not self._safe_name(names[0]):
                    self._error(-109)
                    return None
                self.put_named(kind, names[0], data)
                return None
            if key == head + ":CAT?":
                d = self._list_dir(kind)
                entries = [self._file_entry(i + 1, n, os.path.getmtime(os.path.join(d, n)))
                           for i, n in enumerate(sorted(os.listdir(d)))]
                return self._catalog(entries)
            if key == delete:
                p = self._named_path(kind, names[0]) if names else None
                if p is None:
                    self._error(-256)
                else:
                    os.remove(p)
                return None
        self._error(-113)
        return None

    @staticmethod
    def _safe_name(name):
        return name not in ("", ".", "..") and "/" not in name and "\\" not in name and "\x00" not in name

    def _mmem(self, key, names, data):
        if key == "MMEM:CDIR?":
            return ('"%s"' % self.cwd).encode("latin-1")
        if key == "MMEM:CAT?" or key == "MMEM:CAT:DIR?":
            host, _ = self._fs_path(self.cwd)
            items = self._files_in(host) if os.path.isdir(host) else []
            if key == "MMEM:CAT?":
                files = [(n, m) for n, m, d in items if not d]
                return self._catalog([self._file_entry(i + 1, n, m) for i, (n, m) in enumerate(files)])
            return self._catalog([self._dir_entry(n, m) for n, m, d in items if d])
        resolved = [self._fs_path(n) for n in names]
        if not names or any(r is None for r in resolved):
            self._error(-256 if key != "MMEM:FILE" else -109)
            return None
        host, inst = resolved[0]
        if key == "MMEM:CDIR":
            if os.path.isdir(host):
                self.cwd = inst
            else:
                self._error(-256)
        elif key == "MMEM:MDIR":
            if os.path.exists(host):
                self._error(-257)
            else:
                os.makedirs(host)
        elif key == "MMEM:RDIR":
            if not os.path.isdir(host) or os.listdir(host):
                self._error(-256)
            else:
                os.rmdir(host)
        elif key == "MMEM:DEL":
            if not os.path.isfile(host):
                self._error(-256)
            else:
                os.remove(host)
        elif key == "MMEM:MOVE":
            if len(resolved) < 2 or not os.path.exists(host):
                self._error(-256)
            else:
                os.rename(host, resolved[1][0])
        elif key == "MMEM:FILE?":
            if not os.path.isfile(host):
                self._error(-256)
                return None
            return Block(_read(host))
        elif key == "MMEM:FILE":
            if data is None or not os.path.isdir(os.path.dirname(host)):
                self._error(-256)
            else:
                self._write(host, data, None)
        else:
            self._error(-113)
        return None


class Block:
    def __init__(self, data):
        self.data = data


def block_with_length(data, announced):
    length = str(announced).encode()
    return b"#" + str(len(length)).encode() + length + data


def main(argv=None):
    p = argparse.ArgumentParser(description="Simulated instrument (SCPI over TCP on 127.0.0.1)")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--idn", default=DEFAULT_IDN)
    p.add_argument("--store")
    p.add_argument("--log")
    p.add_argument("--catalog", choices=("text", "numeric"), default="text")
    p.add_argument("--catalog-split", action="store_true")
    p.add_argument("--plain", action="store_true")
    p.add_argument("--screen")
    p.add_argument("--fault", action="append", default=[])
    p.add_argument("--lifetime", type=float, default=900)
    a = p.parse_args(argv)
    sim = SimInstrument(port=a.port, idn=a.idn, store=a.store, log=a.log, catalog=a.catalog,
                        catalog_split=a.catalog_split, plain=a.plain, faults=a.fault)
    if a.screen:
        sim.screen_png = _read(a.screen)
    sim.start()
    print(sim.port, flush=True)
    # A terminating signal still removes the temporary store.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    parent = os.getppid()
    deadline = time.monotonic() + a.lifetime
    try:
        while time.monotonic() < deadline and os.getppid() == parent:
            time.sleep(0.2)
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        sim.stop()


if __name__ == "__main__":
    main()
