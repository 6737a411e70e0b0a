#!/usr/bin/python3
"""The backend of the printing tests' PDF queues: each job, PostScript from the queue's
filters, becomes "<title>-job_<id>.pdf" in the folder that the device URI names
(pdf-folder:<folder>), a folder of the print system's own.

cups_sandbox.py copies it into the sandbox's own backend folder. Run by the daemon as
    pdf-folder job user title copies options [file]
with the PostScript in the file, or on stdin without one.
"""
import os
import subprocess
import sys

GS = "/usr/bin/gs"
# Ghostscript's settings of a desktop's PDF queue: the PDF version that the queue's PPD
# sets by default, pictures kept losslessly, pages turned as their text runs.
GS_OPTIONS = ["-q", "-dCompatibilityLevel=1.2", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
              "-dAutoRotatePages=/PageByPage", "-dAutoFilterColorImages=false",
              "-dColorImageFilter=/FlateEncode", "-dPDFSETTINGS=/prepress"]


def file_name(job, title):
    # The title as a name in one folder: no separators, nothing unprintable, not too long.
    safe = "".join(c if c.isprintable() and c not in "/\\" else "_" for c in title)[:64].strip() or "untitled"
    return f"{safe}-job_{job}.pdf"


def main(argv):
    if len(argv) == 1:
        # Device discovery: nothing to find, the queue names its folder.
        print('file pdf-folder "Unknown" "PDF files in a folder"')
        return 0
    if len(argv) not in (6, 7):
        sys.stderr.write("ERROR: usage: pdf-folder job user title copies options [file]\n")
        return 1
    job, title = argv[1], argv[3]
    scheme, _, folder = os.environ.get("DEVICE_URI", "").partition(":")
    if scheme != "pdf-folder" or not os.path.isabs(folder) or not os.path.isdir(folder):
        sys.stderr.write(f"ERROR: no output folder in the device URI {os.environ.get('DEVICE_URI')!r}\n")
        return 1
    target = os.path.join(folder, file_name(job, title))
    # Written beside its place and renamed there: whoever watches the folder sees whole files only.
    part = os.path.join(folder, f".job_{job}.part")
    source = argv[6] if len(argv) == 7 else "-"
    r = subprocess.run([GS, *GS_OPTIONS, f"-sOutputFile={part}", "-f", source], stdin=sys.stdin,
                       capture_output=True, text=True)
    if r.returncode != 0 or not os.path.exists(part):
        sys.stderr.write(f"ERROR: ghostscript failed ({r.returncode}): {(r.stderr or r.stdout).strip()}\n")
        try:
            os.remove(part)
        except OSError:
            pass
        return 1
    os.chmod(part, 0o644)
    os.rename(part, target)
    sys.stderr.write(f"INFO: {target}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
