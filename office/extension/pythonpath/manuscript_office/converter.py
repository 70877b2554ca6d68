"""A document converted to flat ODT by manuscript-convert in a child process.

The converter runs apart from the office: a document that upsets our reading
code can then end only that process, never the office with the user's other
documents open. The document goes to the child's standard input and the flat
ODT comes back on its standard output, a piece at a time: the office holds no
copy of either, and nothing is written to the temporary folder.

The child cannot outlive the office nor run without end: it is killed when
the thread of the office that started it ends, and its time limit is set in
the child itself (a CPU-time limit and an alarm), so that it holds even when
nothing in the office is left to watch the clock.
"""

import ctypes
import os
import resource
import shutil
import signal
import subprocess
import threading

from manuscript_office import install_paths

PROGRAM = "manuscript-convert"
PROGRAM_VARIABLE = "MANUSCRIPT_CONVERT"
DEFAULT_CODE_PAGE = "CP437"
# Reading is bounded in the size of the document; this only keeps a stuck
# child from holding the office for ever.
TIME_LIMIT_SECONDS = 300
# The format's offsets are signed 32-bit numbers, and the program refuses a
# document of 2 GiB or more: the office does not send one.
SIZE_LIMIT = 1 << 31
CHUNK_SIZE = 1 << 16
# The end of what the child says on standard error is kept for the reason.
KEPT_ERROR_BYTES = 1 << 14

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


class ConversionError(Exception):
    """The document could not be converted; the message says why."""


def _in_our_words(said):
    """What the program said, without its own name and the "stdin" it calls
    the document: the office names the document itself."""
    lines = []
    for line in said.splitlines():
        for prefix in (PROGRAM + ": ", "stdin: "):
            if line.startswith(prefix):
                line = line[len(prefix):]
        lines.append(line)
    return "\n".join(lines).strip()


def _is_build_program(path):
    # A build folder holds CMake's own files beside the program, as the
    # program's own lookup of its filter recognises it; no installed tree does.
    return bool(path) and os.access(path, os.X_OK) and \
        os.path.isdir(os.path.join(os.path.dirname(path), "CMakeFiles"))


def find_program(environ=None, build_program=install_paths.BUILD_PROGRAM,
                 bindir=install_paths.BINDIR):
    """The manuscript-convert to run.

    MANUSCRIPT_CONVERT names it when set; otherwise, for an extension made in
    a build folder, the program that build made, while that folder is one;
    otherwise the one in the install prefix recorded at build time; otherwise
    the first on PATH. Raises ConversionError, naming the places tried, when
    there is none.
    """
    environ = os.environ if environ is None else environ
    named = environ.get(PROGRAM_VARIABLE)
    if named:
        return named
    tried = []
    if build_program:
        if _is_build_program(build_program):
            return build_program
        tried.append(build_program + " (the build folder)")
    installed = os.path.join(bindir, PROGRAM)
    if os.access(installed, os.X_OK):
        return installed
    tried.append(installed)
    search_path = environ.get("PATH", os.defpath)
    on_path = shutil.which(PROGRAM, path=search_path)
    if on_path:
        return on_path
    tried.append("PATH")
    raise ConversionError(
        PROGRAM + " was not found (tried " + ", ".join(tried) + "): install it, or name it in "
        + PROGRAM_VARIABLE)


def code_page(filter_options):
    """The DOS code page that the filter's options name, CP437 when they name none."""
    return (filter_options or "").strip() or DEFAULT_CODE_PAGE


def _limits_in_child(time_limit, parent):
    """What the child does between fork and exec. It only makes system calls:
    the office has many threads, and the child must not wait on a lock that
    one of them held at the fork."""
    kill = int(signal.SIGKILL)
    ends = (int(signal.SIGALRM), int(signal.SIGXCPU))

    def limit():
        _libc.prctl(_PR_SET_PDEATHSIG, kill, 0, 0, 0)
        if os.getppid() != parent:  # the office ended before the line above
            os._exit(127)
        # What the office blocked or ignored would reach the program.
        signal.pthread_sigmask(signal.SIG_SETMASK, ())
        for number in ends:
            signal.signal(number, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_CPU, (time_limit, time_limit + 5))
        signal.alarm(time_limit)

    return limit


class Conversion:
    """One run of the program over a document that arrives a piece at a time.

    send() passes the document to the child, read() hands out the flat ODT,
    finish() says whether it all went well; close() always ends the child.
    cancel() may come from another thread."""

    def __init__(self, program, page, name=None, time_limit=TIME_LIMIT_SECONDS):
        self.program = program
        self.time_limit = time_limit
        self.cancelled = False
        self.timed_out = False
        self.too_large = False
        argv = [program, "--to", "fodt", "--encoding=" + page]
        if name:
            argv.append("--name=" + name)
        argv.append("-")
        try:
            # The arguments go as a vector, never through a shell.
            self.child = subprocess.Popen(
                argv,
                stdin=subprocess.PIPE,
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                preexec_fn=_limits_in_child(time_limit, os.getpid()),
            )
        except (OSError, subprocess.SubprocessError) as problem:
            raise ConversionError("cannot run " + program + ": " + str(problem)) from problem
        self.said = b""
        self.listener = threading.Thread(target=self._keep_errors, daemon=True)
        self.listener.start()
        # Should the child's own limits not end it, the office does.
        self.watch = threading.Timer(time_limit + 10, self._time_is_up)
        self.watch.daemon = True
        self.watch.start()

    def _keep_errors(self):
        while True:
            data = os.read(self.child.stderr.fileno(), CHUNK_SIZE)
            if not data:
                return
            self.said = (self.said + data)[-KEPT_ERROR_BYTES:]

    def _time_is_up(self):
        self.timed_out = True
        self._kill()

    def _kill(self):
        try:
            self.child.kill()
        except OSError:
            pass

    def cancel(self):
        self.cancelled = True
        self._kill()

    def send(self, read, size=None):
        """Passes the document to the child: read(count) returns up to count
        bytes, none at its end; size is the document's size when known."""
        if size is not None and size >= SIZE_LIMIT:
            self.too_large = True
            self._kill()
            return
        sent = 0
        stdin = self.child.stdin
        try:
            while not self.cancelled:
                data = read(CHUNK_SIZE)
                if not data:
                    break
                sent += len(data)
                if sent >= SIZE_LIMIT:
                    self.too_large = True
                    self._kill()
                    break
                stdin.write(data)
        except (BrokenPipeError, ValueError):
            pass  # the child stopped reading: finish() says why
        finally:
            try:
                stdin.close()
            except BrokenPipeError:
                pass

    def read(self, count):
        """Up to count bytes of the flat ODT; none at its end."""
        if self.cancelled:
            return b""
        return os.read(self.child.stdout.fileno(), max(count, 0))

    def finish(self):
        """Waits for the child; raises ConversionError when it did not convert."""
        # Whatever the reader left unread, the child may still be writing.
        while self.read(CHUNK_SIZE):
            pass
        status = self.child.wait()
        self.listener.join()
        self.watch.cancel()
        said = _in_our_words(self.said.decode("utf-8", "replace"))
        if self.too_large:
            raise ConversionError("too large: the format's offsets cannot address 2 GiB or more")
        if self.cancelled:
            raise ConversionError("the conversion was cancelled")
        if self.timed_out or status in (-signal.SIGALRM, -signal.SIGXCPU):
            raise ConversionError(
                PROGRAM + " was stopped at its time limit (%d s)" % self.time_limit)
        if status < 0:
            raise ConversionError(
                PROGRAM + " ended by signal " + signal.Signals(-status).name
                + (": " + said if said else " (the document may be damaged beyond reading)"))
        if status != 0:
            raise ConversionError(said or PROGRAM + " ended with status " + str(status))
        return said

    def close(self):
        """Ends the child if it still runs, and lets go of its pipes."""
        if self.child.poll() is None:
            self._kill()
        self.child.wait()
        self.watch.cancel()
        for pipe in (self.child.stdin, self.child.stdout):
            try:
                pipe.close()
            except OSError:
                pass
        self.listener.join()
        self.child.stderr.close()
