"""A document converted to flat ODT by manuscript-convert in a child process.

The converter runs apart from the office: a document that upsets our reading
code can then end only that process, never the office with the user's other
documents open.
"""

import os
import shutil
import subprocess
import tempfile
import urllib.parse

from manuscript_office import install_paths

PROGRAM = "manuscript-convert"
PROGRAM_VARIABLE = "MANUSCRIPT_CONVERT"
DEFAULT_CODE_PAGE = "CP437"
# Reading is bounded in the size of the document; this only keeps a stuck
# child from holding the office forever.
TIMEOUT_SECONDS = 300


class ConversionError(Exception):
    """The document could not be converted; the message says why."""


def find_program(environ=None, bindir=install_paths.BINDIR):
    """The manuscript-convert to run, or None when there is none.

    MANUSCRIPT_CONVERT names it when set; otherwise the one installed in the
    prefix recorded at build time; otherwise the first on PATH.
    """
    environ = os.environ if environ is None else environ
    named = environ.get(PROGRAM_VARIABLE)
    if named:
        return named
    installed = os.path.join(bindir, PROGRAM)
    if os.access(installed, os.X_OK):
        return installed
    return shutil.which(PROGRAM, path=environ.get("PATH", os.defpath))


def origin_of(url):
    """The file name and modification time of the document at url, a file
    URL; none of either for another kind of URL or a file that is gone."""
    if not url:
        return None, None
    parsed = urllib.parse.urlsplit(url)
    name = urllib.parse.unquote(parsed.path.rsplit("/", 1)[-1]) or None
    if parsed.scheme != "file":
        return name, None
    try:
        return name, os.stat(urllib.parse.unquote(parsed.path)).st_mtime
    except OSError:
        return name, None


def code_page(filter_options):
    """The DOS code page that the filter's options name, CP437 when they name none."""
    return (filter_options or "").strip() or DEFAULT_CODE_PAGE


def convert_to_flat_odt(document, program, page, name=None, modified=None):
    """The flat ODT that program makes of the document's bytes.

    The bytes go to a temporary file of this user's alone, removed again
    before the call returns. The program gets its arguments as a vector, never
    through a shell. name, the document's own file name, and modified, its
    modification time in seconds, are what the output's title, description
    and date tell; the temporary file's own are never seen. Raises
    ConversionError when it cannot be run, fails or writes nothing.
    """
    if program is None:
        raise ConversionError(PROGRAM + " not found (set " + PROGRAM_VARIABLE + ")")
    descriptor, path = tempfile.mkstemp(prefix="manuscript-filter-", suffix=".msc")
    try:
        with os.fdopen(descriptor, "wb") as file:
            file.write(document)
        if modified is not None:
            os.utime(path, (modified, modified))
        arguments = [program, "--to", "fodt", "--encoding=" + page]
        if name:
            arguments.append("--name=" + name)
        try:
            run = subprocess.run(
                arguments + [path],
                stdin=subprocess.DEVNULL,
                capture_output=True,
                timeout=TIMEOUT_SECONDS,
                check=False,
            )
        except (OSError, subprocess.SubprocessError) as problem:
            raise ConversionError(program + ": " + str(problem)) from problem
    finally:
        os.unlink(path)
    if run.returncode != 0:
        said = run.stderr.decode("utf-8", "replace").strip()
        raise ConversionError(
            program + " ended with status " + str(run.returncode) + (": " + said if said else "")
        )
    if not run.stdout:
        raise ConversionError(program + " wrote nothing")
    return run.stdout
