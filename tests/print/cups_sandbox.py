#!/usr/bin/env python3
"""A private CUPS daemon for the printing tests: its own configuration, spool, cache,
state, logs, programs and output in one folder, listening only on a socket in that folder,
with a PDF queue "PDF" set as the default printer and a second one, "Draft", to choose;
"Office" differs only in its default paper, US Letter, "Desk" takes no paper beyond
US Legal (no A3), not even as a size of its own, and "Counter" lists the papers of "PDF"
but takes no size of its own. "Driverless" is described by the print system itself from
what "PDF" answers over IPP, as a queue set up for a driverless printer: its paper keys
are the print system's ("A4.Borderless") and its description names none of them.

    cups_sandbox.py start <dir>   starts it (stopping one an earlier run left behind)
    cups_sandbox.py stop <dir>    stops it by the process id it recorded, removes <dir>

Tests reach it with CUPS_SERVER=<dir>/cups.sock and find each job's PDF in <dir>/pdf.
Started by root, the daemon drops to the lp user for filters and the backend, as a desktop's
does; started by an ordinary user, it runs as that user, filters and backend included (a
daemon that is no root changes no user and checks no owners of its programs).
"""
import grp
import os
import pwd
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse

QUEUE = "PDF"
OTHER_QUEUE = "Draft"
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
# Queues of the same PDF printer with other papers: their PPD is written from PPD by
# variant_ppd, as name -> (default paper, the largest paper in points, takes sizes of its own).
VARIANTS = {"Office": ("Letter", None, True), "Desk": (None, (612, 1008), True), "Counter": (None, None, False)}
DRIVERLESS = "Driverless"
SERVER_BIN = "/usr/lib/cups"
BACKEND = "pdf-folder"
CUPSD = "/usr/sbin/cupsd"
LPADMIN = "/usr/sbin/lpadmin"
LPSTAT = "/usr/bin/lpstat"


def pdf_folder(folder):
    return os.path.join(folder, "pdf")


def daemon_pid(folder):
    """The recorded pid, only while that process is still our cupsd of this folder."""
    try:
        with open(os.path.join(folder, "cupsd.pid")) as f:
            pid = int(f.read().strip())
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            cmdline = f.read().split(b"\0")
    except (OSError, ValueError):
        return None
    conf = os.path.join(folder, "cupsd.conf").encode()
    return pid if os.path.basename(cmdline[0]) == b"cupsd" and conf in cmdline else None


def stop(folder):
    pid = daemon_pid(folder)
    if pid:
        os.kill(pid, signal.SIGTERM)
        for _ in range(100):
            if daemon_pid(folder) is None:
                break
            time.sleep(0.05)
        else:
            os.kill(pid, signal.SIGKILL)
    shutil.rmtree(folder, ignore_errors=True)


def write_programs(folder):
    """The daemon's programs: the system's filters and helpers, and a backend of its own that
    writes to the sandbox's folder. A PDF queue of the system would write to the user's home,
    shared with every other print system there, and its settings are the machine's."""
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(os.path.join(bin_dir, "backend"))
    for name in os.listdir(SERVER_BIN):
        if name != "backend":
            os.symlink(os.path.join(SERVER_BIN, name), os.path.join(bin_dir, name))
    # The driverless queue's jobs go over IPP to the PDF queue.
    os.symlink(os.path.join(SERVER_BIN, "backend", "ipp"), os.path.join(bin_dir, "backend", "ipp"))
    backend = os.path.join(bin_dir, "backend", BACKEND)
    shutil.copyfile(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pdf_folder_backend.py"), backend)
    # A daemon of root runs only programs that root owns and nobody else may change; readable
    # by all, the backend runs as the daemon's user.
    for path, mode in ((folder, 0o755), (bin_dir, 0o755), (os.path.dirname(backend), 0o755), (backend, 0o755)):
        if os.geteuid() == 0:
            os.chown(path, 0, 0)
        os.chmod(path, mode)
    user, group = daemon_user()
    os.makedirs(pdf_folder(folder))
    os.chown(pdf_folder(folder), pwd.getpwnam(user).pw_uid, grp.getgrnam(group).gr_gid)
    os.chmod(pdf_folder(folder), 0o755)


def daemon_user():
    """The user and group the filters and the backend run as: lp for a daemon of root, else the
    user who starts it (cupsd that is no root refuses any other)."""
    if os.geteuid() == 0:
        return "lp", "lp"
    return pwd.getpwuid(os.geteuid()).pw_name, grp.getgrgid(os.getegid()).gr_name


def write_config(folder):
    for sub in ("spool/tmp", "cache", "state", "log", "ppd", "ssl"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    write_programs(folder)
    with open(os.path.join(folder, "cupsd.conf"), "w") as f:
        f.write(f"""Listen {folder}/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
""")
    user, group = daemon_user()
    with open(os.path.join(folder, "cups-files.conf"), "w") as f:
        f.write(f"""User {user}
Group {group}
SystemGroup {"root" if os.geteuid() == 0 else group}
ServerRoot {folder}
ServerBin {folder}/bin
RequestRoot {folder}/spool
TempDir {folder}/spool/tmp
CacheDir {folder}/cache
StateDir {folder}/state
ErrorLog {folder}/log/error_log
AccessLog {folder}/log/access_log
PageLog {folder}/log/page_log
""")


def variant_ppd(folder, name):
    """PPD with another default paper, or without the papers beyond a largest size (in
    either orientation), its largest size of its own brought down to that, or without
    sizes of its own."""
    default, largest, custom = VARIANTS[name]
    with open(PPD, encoding="latin-1") as f:
        lines = f.read().split("\n")
    dropped = set()
    if largest:
        for line in lines:
            if line.startswith("*PaperDimension "):
                key = line.split()[1].split("/")[0].rstrip(":")
                size = sorted(float(v) for v in line.split('"')[1].split())
                if size[0] > min(largest) or size[1] > max(largest):
                    dropped.add(key)
    kept = []
    in_custom = False  # inside the quoted code of *CustomPageSize, which runs to *End
    for line in lines:
        words = line.split()
        if in_custom:
            in_custom = line.strip() != "*End"
            continue
        if words and words[0] in ("*PageSize", "*PageRegion", "*ImageableArea", "*PaperDimension") and \
                len(words) > 1 and words[1].split("/")[0].rstrip(":") in dropped:
            continue
        if not custom and words:
            if words[0] == "*CustomPageSize":
                in_custom = line.count('"') == 1
                continue
            if words[0] in ("*ParamCustomPageSize", "*MaxMediaWidth:", "*MaxMediaHeight:") or \
                    words[-1] == "*CustomPageSize":
                continue
            if words[0] == "*VariablePaperSize:":
                line = "*VariablePaperSize: False"
        if default and words and words[0] in ("*DefaultPageSize:", "*DefaultPageRegion:", "*DefaultImageableArea:",
                                              "*DefaultPaperDimension:"):
            line = f"{words[0]} {default}"
        if largest and line.startswith(("*MaxMediaWidth:", "*MaxMediaHeight:")):
            line = f"{words[0]} {largest[0] if 'Width' in words[0] else largest[1]}"
        if largest and line.startswith(("*ParamCustomPageSize Width:", "*ParamCustomPageSize Height:")):
            line = " ".join(words[:-1] + [str(largest[0] if "Width" in words[1] else largest[1])])
        kept.append(line)
    path = os.path.join(folder, f"{name}.ppd")
    with open(path, "w", encoding="latin-1") as f:
        f.write("\n".join(kept))
    return path


def wait_for(test, seconds):
    """Polls test until it holds; seconds bound a hang, far above a start on a busy machine."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.05)
    return False


def run(env, *argv):
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=60)


def start(folder):
    folder = os.path.abspath(folder)
    stop(folder)
    write_config(folder)
    sock = os.path.join(folder, "cups.sock")
    with open(os.path.join(folder, "log", "cupsd.out"), "w") as out:
        # Foreground, so the pid is the daemon's; its own session and no pipe of ours, so
        # whoever ran this script does not wait for it.
        proc = subprocess.Popen(
            [CUPSD, "-f", "-c", os.path.join(folder, "cupsd.conf"), "-s", os.path.join(folder, "cups-files.conf")],
            stdin=subprocess.DEVNULL, stdout=out, stderr=out, start_new_session=True)
    with open(os.path.join(folder, "cupsd.pid"), "w") as f:
        f.write(str(proc.pid))
    env = dict(os.environ, CUPS_SERVER=sock)
    if not wait_for(lambda: os.path.exists(sock) and run(env, LPSTAT, "-r").returncode == 0, 120):
        sys.stderr.write(open(os.path.join(folder, "log", "cupsd.out")).read())
        stop(folder)
        sys.exit("cups_sandbox: the daemon did not start")
    # The PPD is a PostScript printer's: the job's PDF goes through PostScript to the backend.
    # Rendered by pdftocairo, text keeps its Unicode map, so pdftotext can read it back.
    ppds = {QUEUE: PPD, OTHER_QUEUE: PPD} | {name: variant_ppd(folder, name) for name in VARIANTS}
    queues = [[LPADMIN, "-p", name, "-v", f"{BACKEND}:{pdf_folder(folder)}", "-E", "-P", ppd, "-o", "pdftops-renderer-default=pdftocairo"]
              for name, ppd in ppds.items()]
    # Described by the print system from the IPP answers of the PDF queue, reached on the
    # daemon's own socket: jobs there pass through the PDF queue.
    queues.append([LPADMIN, "-p", DRIVERLESS, "-v", f"ipp://{urllib.parse.quote(sock, safe='')}/printers/{QUEUE}",
                   "-E", "-m", "everywhere"])
    for argv in queues + [[LPADMIN, "-d", QUEUE]]:
        r = run(env, *argv)
        if r.returncode != 0:
            stop(folder)
            sys.exit(f"cups_sandbox: {' '.join(argv)}: {r.stderr.strip()}")
    if not wait_for(lambda: QUEUE in run(env, LPSTAT, "-d").stdout, 60):
        stop(folder)
        sys.exit("cups_sandbox: the PDF queue did not become the default printer")
    print(f"cups_sandbox: daemon {proc.pid} on {sock}, default printer {QUEUE}, output in {pdf_folder(folder)}")


def main():
    if len(sys.argv) == 3 and sys.argv[1] in ("start", "stop"):
        (start if sys.argv[1] == "start" else stop)(sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
