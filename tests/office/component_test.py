"""The extension's Python side without an office: which files it claims, how
it finds and runs manuscript-convert, that the document and the flat ODT
stream through the child with nothing left behind, that the child's limits
hold, and that every failure's reason reaches the user."""

import contextlib
import io
import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

EXTENSION = pathlib.Path(os.environ["MSF_EXTENSION_DIR"])
SAMPLES = pathlib.Path(os.environ["MSF_SAMPLES"])
DETECTION_TABLE = pathlib.Path(os.environ["MSF_DETECTION_TABLE"])
sys.path[:0] = [str(EXTENSION / "pythonpath"), str(EXTENSION)]

from manuscript_office import converter, evidence  # noqa: E402

# The extension is built only where LibreOffice's Python bridge is.
import uno  # noqa: E402
import unohelper  # noqa: E402
from com.sun.star.io import XInputStream, XSeekable  # noqa: E402
from com.sun.star.task import XInteractionAbort, XInteractionHandler  # noqa: E402
from com.sun.star.ucb import InteractiveAugmentedIOException  # noqa: E402

import manuscript_filter  # noqa: E402

SAMPLE_FILES = sorted(SAMPLES.glob("*.msc"))


def first_lines():
    """The shared table of first lines: (bytes, taken for a document)."""
    cases = []
    for line in DETECTION_TABLE.read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        answer, head = line.split("\t", 1)
        cases.append((head.encode("latin-1").decode("unicode_escape").encode("latin-1"),
                      answer == "yes"))
    return cases


class Folder:
    """A temporary folder that is also where tempfile and children put their files."""

    def __enter__(self):
        self.saved = tempfile.tempdir, os.environ.get("TMPDIR")
        self.path = pathlib.Path(tempfile.mkdtemp(prefix="office-test-"))
        self.temporary = self.path / "tmp"
        self.temporary.mkdir()
        tempfile.tempdir = os.environ["TMPDIR"] = str(self.temporary)
        return self.path

    def __exit__(self, *ignored):
        tempfile.tempdir = self.saved[0]
        if self.saved[1] is None:
            del os.environ["TMPDIR"]
        else:
            os.environ["TMPDIR"] = self.saved[1]
        for file in sorted(self.path.rglob("*"), reverse=True):
            file.rmdir() if file.is_dir() and not file.is_symlink() else file.unlink()
        self.path.rmdir()


def write_program(folder, name, body):
    """An executable Python script in folder."""
    program = folder / name
    program.write_text("#!" + sys.executable + "\nimport os, sys, json, time\n" + body)
    program.chmod(0o755)
    return str(program)


# Reads standard input, writes what it was given and saw into record.json
# beside itself, then a flat ODT that holds the input's length, in pieces.
RECORDING_PROGRAM = """
import ctypes, resource, signal
data = sys.stdin.buffer.read()
death = ctypes.c_int()
ctypes.CDLL(None).prctl(2, ctypes.byref(death), 0, 0, 0)  # PR_GET_PDEATHSIG
record = {"argv": sys.argv[1:], "bytes": data.hex(),
          "temporary": sorted(os.listdir(os.environ["TMPDIR"])),
          "cpu": resource.getrlimit(resource.RLIMIT_CPU), "alarm": signal.alarm(0),
          "death": death.value}
json.dump(record, open(os.path.join(os.path.dirname(sys.argv[0]), "record.json"), "w"))
for part in ["<?xml version='1.0'?>", "<office:document size='%d'/>" % len(data)]:
    sys.stdout.write(part); sys.stdout.flush()
"""


def recorded(folder):
    return json.loads((folder / "record.json").read_text())


def convert(document, program, page="CP437", name="letter.msc", **limits):
    """What the program wrote for the document's bytes, through Conversion."""
    conversion = converter.Conversion(program, page, name, **limits)
    try:
        stream = io.BytesIO(document)
        conversion.send(stream.read, len(document))
        parts = []
        while True:
            part = conversion.read(7)
            if not part:
                break
            parts.append(part)
        conversion.finish()
        return b"".join(parts)
    finally:
        conversion.close()


def gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    # A zombie has ended too; it waits only for its parent.
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "Z"


def wait_until_gone(pid, seconds=20):
    deadline = time.monotonic() + seconds
    while not gone(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    return gone(pid)


class FirstLines(unittest.TestCase):
    def test_every_sample_is_claimed(self):
        self.assertTrue(SAMPLE_FILES)
        for sample in SAMPLE_FILES:
            with self.subTest(sample.name):
                head = sample.read_bytes()[: evidence.HEAD_SIZE]
                self.assertTrue(evidence.is_document_start(head))

    def test_the_first_line_rule_of_the_shared_table(self):
        cases = first_lines()
        self.assertTrue(any(claimed for _, claimed in cases))
        self.assertTrue(any(not claimed for _, claimed in cases))
        for head, claimed in cases + [(b"", False), (b"*B9\r\n", True), (b"PK\x03\x04", False)]:
            with self.subTest(head):
                self.assertEqual(evidence.is_document_start(head[: evidence.HEAD_SIZE]), claimed)


class FindingTheProgram(unittest.TestCase):
    def test_variable_then_build_then_install_prefix_then_path(self):
        with Folder() as folder:
            for sub in ["build/CMakeFiles", "gone", "prefix", "path"]:
                (folder / sub).mkdir(parents=True)
            built = write_program(folder / "build", converter.PROGRAM, "")
            stale = write_program(folder / "gone", converter.PROGRAM, "")  # no CMakeFiles
            installed = write_program(folder / "prefix", converter.PROGRAM, "")
            on_path = write_program(folder / "path", converter.PROGRAM, "")
            prefix, path, nowhere = str(folder / "prefix"), str(folder / "path"), str(folder / "x")
            cases = [
                ({"MANUSCRIPT_CONVERT": "/named/one", "PATH": path}, built, prefix, "/named/one"),
                ({"MANUSCRIPT_CONVERT": "", "PATH": path}, built, prefix, built),
                ({"PATH": path}, built, nowhere, built),
                # The installed extension knows no build folder.
                ({"PATH": path}, "", prefix, installed),
                # A build folder that is no longer one, or a program removed from it.
                ({"PATH": path}, stale, prefix, installed),
                ({"PATH": path}, str(folder / "build" / "other"), nowhere, on_path),
                ({"PATH": path}, "", nowhere, on_path),
            ]
            for environ, build, bindir, found in cases:
                with self.subTest(environ=environ, build=build, bindir=bindir):
                    self.assertEqual(converter.find_program(environ, build, bindir), found)

    def test_none_found_names_every_place_tried(self):
        with self.assertRaises(converter.ConversionError) as caught:
            converter.find_program({"PATH": "/nonexistent"}, "/old/build/manuscript-convert",
                                   "/nonexistent/bin")
        said = str(caught.exception)
        for place in ["/old/build/manuscript-convert", "/nonexistent/bin/manuscript-convert",
                      "PATH", "MANUSCRIPT_CONVERT"]:
            self.assertIn(place, said)

    def test_the_code_page_comes_from_the_options(self):
        for options, page in [(None, "CP437"), ("", "CP437"), (" CP850 ", "CP850")]:
            self.assertEqual(converter.code_page(options), page)


class RunningTheProgram(unittest.TestCase):
    def test_the_document_streams_through_standard_input_and_output(self):
        document = b"*R2\r\n*B\r\nTcaf\x82\x00\r\n*E\r\n" * 50000
        with Folder() as folder:
            program = write_program(folder, "convert", RECORDING_PROGRAM)
            # Names that no shell would leave as one word, and one like an option.
            flat = convert(document, program, "CP850 ; touch pwned", name="-x $(id).msc")
            self.assertEqual(flat, b"<?xml version='1.0'?><office:document size='%d'/>"
                             % len(document))
            record = recorded(folder)
            self.assertEqual(record["argv"], ["--to", "fodt", "--encoding=CP850 ; touch pwned",
                                              "--name=-x $(id).msc", "-"])
            self.assertEqual(bytes.fromhex(record["bytes"]), document)
            # Nothing in the temporary folder while it ran, nor after.
            self.assertEqual(record["temporary"], [])
            self.assertEqual(list(folder.joinpath("tmp").iterdir()), [])

    def test_the_child_carries_its_own_limits(self):
        with Folder() as folder:
            program = write_program(folder, "convert", RECORDING_PROGRAM)
            convert(b"*R2\r\n", program, time_limit=120)
            record = recorded(folder)
            self.assertEqual(record["death"], signal.SIGKILL)
            self.assertEqual(record["cpu"], [120, 125])
            self.assertTrue(110 <= record["alarm"] <= 120, record["alarm"])

    def test_failures_say_why(self):
        with Folder() as folder:
            refusing = ("sys.stdin.buffer.read(); "
                        "sys.stderr.write('manuscript-convert: stdin: not a document\\n'); "
                        "sys.exit(1)")
            cases = [
                # In the office's words: the program's name and its "stdin" left out.
                (write_program(folder, "refuses", refusing), {}, "^not a document$"),
                (write_program(folder, "quits", "sys.exit(3)"), {}, "ended with status 3"),
                (write_program(folder, "crashes", "os.kill(os.getpid(), %d)" % signal.SIGSEGV),
                 {}, "ended by signal SIGSEGV"),
                # Stopped by its own alarm, long before the office would step in.
                (write_program(folder, "hangs", "time.sleep(60)"), {"time_limit": 1},
                 r"stopped at its time limit \(1 s\)"),
                (str(folder / "missing"), {}, "No such file"),
            ]
            for program, limits, said in cases:
                with self.subTest(program):
                    with self.assertRaises(converter.ConversionError) as caught:
                        convert(b"*R2\r\n" * 100000, program, **limits)
                    self.assertRegex(str(caught.exception), said)
            self.assertEqual(list(folder.joinpath("tmp").iterdir()), [])

    def test_a_document_of_2_gib_is_refused_before_it_is_read(self):
        with Folder() as folder:
            program = write_program(folder, "convert", RECORDING_PROGRAM)
            conversion = converter.Conversion(program, "CP437")
            reads = []
            conversion.send(lambda count: reads.append(count) or b"*R2\r\n", converter.SIZE_LIMIT)
            with self.assertRaisesRegex(converter.ConversionError, "2 GiB"):
                conversion.finish()
            conversion.close()
            self.assertEqual(reads, [])

    def test_cancel_ends_the_child(self):
        with Folder() as folder:
            program = write_program(folder, "convert", "print(os.getpid(), flush=True); "
                                    "sys.stdin.read(); time.sleep(60)")
            conversion = converter.Conversion(program, "CP437")
            pid = int(conversion.child.stdout.readline())
            threading.Timer(0.2, conversion.cancel).start()
            conversion.send(lambda count: b"", None)
            with self.assertRaisesRegex(converter.ConversionError, "cancelled"):
                conversion.finish()
            conversion.close()
            self.assertTrue(gone(pid))

    def test_the_child_dies_with_the_office(self):
        # A stand-in for the office: it starts a conversion that hangs and is
        # killed while the child runs.
        office = """
import sys
sys.path[:0] = [%r]
from manuscript_office import converter
conversion = converter.Conversion(%r, "CP437")
print(conversion.child.pid, flush=True)
conversion.send(lambda count: b"", None)
conversion.read(1)
"""
        with Folder() as folder:
            hanging = write_program(folder, "convert", "sys.stdin.read(); time.sleep(60)")
            script = office % (str(EXTENSION / "pythonpath"), hanging)
            parent = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE)
            child = int(parent.stdout.readline())
            self.assertFalse(gone(child))
            parent.kill()
            parent.wait()
            parent.stdout.close()
            self.assertTrue(wait_until_gone(child))


class Stream(unohelper.Base, XInputStream):
    """A stand-in for the office's input stream over some bytes, read only forwards."""

    def __init__(self, data, chunk=1 << 20, fails=False):
        self.data, self.chunk, self.fails, self.position = data, chunk, fails, 0
        self.largest = 0

    def readBytes(self, ignored, count):
        if self.fails:
            raise RuntimeError("the stream broke")
        self.largest = max(self.largest, count)
        part = self.data[self.position : self.position + min(count, self.chunk)]
        self.position += len(part)
        return len(part), uno.ByteSequence(part)


class SeekableStream(Stream, XSeekable):
    def __init__(self, data, length=None, **options):
        super().__init__(data, **options)
        self.length = len(data) if length is None else length

    def seek(self, position):
        self.position = position

    def getPosition(self):
        return self.position

    def getLength(self):
        return self.length


class Handler(unohelper.Base, XInteractionHandler):
    """The test's own interaction handler: it keeps what it is asked."""

    def __init__(self):
        self.requests = []

    def handle(self, request):
        self.requests.append(request.getRequest())
        for continuation in request.getContinuations():
            self.assertAbort(continuation)
            continuation.select()

    @staticmethod
    def assertAbort(continuation):
        assert isinstance(continuation, XInteractionAbort), continuation


class FlatImport:
    """A stand-in for the office's flat ODT import: it reads its stream to the end."""

    def __init__(self, loaded):
        self.loaded = loaded

    def setTargetDocument(self, target):
        self.target = target

    def filter(self, descriptor):
        stream = manuscript_filter.value_of(descriptor, "InputStream")
        parts = []
        while True:
            count, data = stream.readBytes(None, 1000)
            if count <= 0:
                break
            parts.append(data.value[:count])
        self.loaded.append(b"".join(parts))
        return bool(parts)


class Office:
    """A stand-in for the component context: only what the import asks of it."""

    def __init__(self):
        self.loaded = []
        self.ServiceManager = self

    def createInstanceWithContext(self, name, context):
        assert name == "com.sun.star.document.FilterFactory", name
        return self

    def createInstanceWithArguments(self, name, arguments):
        assert name == manuscript_filter.FLAT_ODT_FILTER, name
        return FlatImport(self.loaded)


class Property:
    """A descriptor's entry as the component reads it. (A PropertyValue would
    hand the handler over as a UNO proxy, and this Python's bridge fails to
    bring an exception back through one: the office's own handler, in C++,
    reads it.)"""

    def __init__(self, name, value):
        self.Name, self.Value = name, value


def descriptor(**values):
    return tuple(Property(name, value) for name, value in values.items())


@contextlib.contextmanager
def program_named(program):
    saved = os.environ.get(converter.PROGRAM_VARIABLE)
    os.environ[converter.PROGRAM_VARIABLE] = program
    try:
        yield
    finally:
        if saved is None:
            del os.environ[converter.PROGRAM_VARIABLE]
        else:
            os.environ[converter.PROGRAM_VARIABLE] = saved


class Component(unittest.TestCase):
    def detect(self, stream):
        given = descriptor(URL="file:///x.msc", InputStream=stream) if stream else descriptor()
        answer = manuscript_filter.TypeDetection(None).detect(given)
        self.assertIsInstance(answer, tuple)
        self.assertIs(answer[1], given)
        return answer[0]

    def test_detection_claims_documents_and_leaves_the_stream_at_its_start(self):
        letter = (SAMPLES / "letter.msc").read_bytes()
        read_before = SeekableStream(letter)
        read_before.readBytes(None, 100)
        for stream in [SeekableStream(letter), SeekableStream(letter, chunk=1), read_before]:
            self.assertEqual(self.detect(stream), manuscript_filter.TYPE_NAME)
            self.assertEqual(stream.position, 0)
        self.assertEqual(self.detect(Stream(letter)), manuscript_filter.TYPE_NAME)

    def test_detection_declines_without_raising(self):
        for stream in [SeekableStream(b"Dear reader,\r\n"), SeekableStream(b""),
                       SeekableStream(b"*R2\r\n", fails=True), None]:
            with self.subTest(stream=stream and stream.data):
                self.assertEqual(self.detect(stream), "")

    def run_import(self, program, stream, url="file:///home/user/My%20letter.msc"):
        """filter()'s answer, what the handler was asked, what went to standard
        error, and what the flat import read."""
        office = Office()
        importer = manuscript_filter.ImportFilter(office)
        importer.setTargetDocument(object())
        handler = Handler()
        said = io.StringIO()
        with program_named(program), contextlib.redirect_stderr(said):
            answer = importer.filter(
                descriptor(URL=url, InputStream=stream, InteractionHandler=handler))
        return answer, handler.requests, said.getvalue(), office.loaded

    def test_the_import_streams_the_document_and_its_flat_odt(self):
        document = (SAMPLES / "letter.msc").read_bytes() * 1000
        with Folder() as folder:
            program = write_program(folder, "convert", RECORDING_PROGRAM)
            stream = SeekableStream(document)
            answer, requests, said, loaded = self.run_import(program, stream)
            self.assertTrue(answer)
            self.assertEqual((requests, said), ([], ""))
            self.assertEqual(loaded, [b"<?xml version='1.0'?><office:document size='%d'/>"
                                      % len(document)])
            self.assertLessEqual(stream.largest, converter.CHUNK_SIZE)
            record = recorded(folder)
            self.assertEqual(record["argv"][-2:], ["--name=My letter.msc", "-"])
            self.assertEqual(bytes.fromhex(record["bytes"]), document)
            self.assertEqual(record["temporary"], [])

    def test_every_failure_tells_the_handler_and_standard_error_why(self):
        with Folder() as folder:
            refusing = ("sys.stdin.buffer.read(); "
                        "sys.stderr.write('manuscript-convert: damaged beyond reading\\n'); "
                        "sys.exit(1)")
            program = write_program(folder, "refuses", refusing)
            silent = write_program(folder, "silent", "sys.stdin.buffer.read()")
            cases = [
                (program, SeekableStream(b"*R2\r\n"), "damaged beyond reading"),
                (silent, SeekableStream(b"*R2\r\n"), "could not read what manuscript-convert"),
                (str(folder / "missing"), SeekableStream(b"*R2\r\n"), "cannot run"),
                (program, SeekableStream(b"*R2\r\n", length=converter.SIZE_LIMIT), "2 GiB"),
                (program, Stream(b"", fails=True), "the stream broke"),
                (program, None, "no document to read"),
            ]
            for program, stream, reason in cases:
                with self.subTest(reason):
                    answer, requests, said, _ = self.run_import(program, stream)
                    self.assertFalse(answer)
                    self.assertEqual(len(requests), 1)
                    request = requests[0]
                    self.assertIsInstance(request, InteractiveAugmentedIOException)
                    self.assertEqual(request.Classification.value, "ERROR")
                    self.assertIn(reason, request.Message)
                    # The office's handler shows the file's name and the reason.
                    arguments = {a.Name: a.Value for a in request.Arguments}
                    self.assertEqual(arguments["Uri"], "file:///home/user/My%20letter.msc")
                    self.assertTrue(arguments["ResourceName"].startswith("My letter.msc: "))
                    self.assertIn(reason, arguments["ResourceName"])
                    self.assertIn("manuscript-filter: My letter.msc: ", said)
                    self.assertIn(reason, said)
            self.assertEqual(list(folder.joinpath("tmp").iterdir()), [])

    def test_cancel_ends_the_import_and_its_child(self):
        with Folder() as folder:
            pid_file = folder / "pid"
            program = write_program(folder, "convert", "open(%r, 'w').write(str(os.getpid())); "
                                    "sys.stdin.buffer.read(); time.sleep(60)" % str(pid_file))
            office = Office()
            importer = manuscript_filter.ImportFilter(office)
            importer.setTargetDocument(object())

            def cancel_once_started():
                while not pid_file.exists() or not pid_file.read_text():
                    time.sleep(0.02)
                importer.cancel()

            canceller = threading.Thread(target=cancel_once_started)
            canceller.start()
            handler = Handler()
            with program_named(program), contextlib.redirect_stderr(io.StringIO()):
                answer = importer.filter(descriptor(InputStream=SeekableStream(b"*R2\r\n"),
                                                    InteractionHandler=handler))
            canceller.join()
            self.assertFalse(answer)
            self.assertIn("cancelled", handler.requests[0].Message)
            self.assertTrue(gone(int(pid_file.read_text())))


if __name__ == "__main__":
    unittest.main()
