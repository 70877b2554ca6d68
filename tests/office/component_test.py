"""The extension's Python side without an office: which files it claims, how
it finds and runs manuscript-convert, and that its component answers the
office without raising whatever the stream does."""

import json
import os
import pathlib
import signal
import stat
import sys
import tempfile
import unittest

EXTENSION = pathlib.Path(os.environ["MSF_EXTENSION_DIR"])
SAMPLES = pathlib.Path(os.environ["MSF_SAMPLES"])
sys.path[:0] = [str(EXTENSION / "pythonpath"), str(EXTENSION)]

from manuscript_office import converter, evidence  # noqa: E402

# The extension is built only where LibreOffice's Python bridge is.
import uno  # noqa: E402
import unohelper  # noqa: E402
from com.sun.star.beans import PropertyValue  # noqa: E402
from com.sun.star.io import XInputStream, XSeekable  # noqa: E402

import manuscript_filter  # noqa: E402

SAMPLE_FILES = sorted(SAMPLES.glob("*.msc"))


class Folder:
    """A temporary folder that is also where tempfile puts its files."""

    def __enter__(self):
        self.saved = tempfile.tempdir
        self.path = pathlib.Path(tempfile.mkdtemp(prefix="office-test-"))
        tempfile.tempdir = str(self.path)
        return self.path

    def __exit__(self, *ignored):
        tempfile.tempdir = self.saved
        for file in sorted(self.path.rglob("*"), reverse=True):
            file.unlink() if not file.is_dir() else file.rmdir()
        self.path.rmdir()


def write_program(folder, name, body):
    """An executable Python script in folder."""
    program = folder / name
    program.write_text("#!" + sys.executable + "\nimport os, sys, json\n" + body)
    program.chmod(0o755)
    return str(program)


# Writes what it was given into record.json beside itself, then a document.
RECORDING_PROGRAM = """
path = sys.argv[-1]
record = {"argv": sys.argv[1:], "bytes": open(path, "rb").read().hex(),
          "mode": oct(os.stat(path).st_mode & 0o777), "mtime": os.stat(path).st_mtime}
json.dump(record, open(os.path.join(os.path.dirname(sys.argv[0]), "record.json"), "w"))
sys.stdout.write("<?xml version='1.0'?><office:document/>")
"""


class FirstLines(unittest.TestCase):
    def test_every_sample_is_claimed(self):
        self.assertTrue(SAMPLE_FILES)
        for sample in SAMPLE_FILES:
            with self.subTest(sample.name):
                head = sample.read_bytes()[: evidence.HEAD_SIZE]
                self.assertTrue(evidence.is_document_start(head))

    def test_only_a_version_or_body_line_counts(self):
        cases = [
            (b"*R2\r\nFTL0100\r\n", True),
            (b"*R1\r\n*B\r\n", True),
            (b"*B\r\nTtext\x00", True),
            (b"*B1\r\n+\r\n", True),
            (b"*R2\r\n", True),
            # Plain text and other programs' files.
            (b"Dear reader,\r\n", False),
            (b"*Bold* text\r\n", False),
            (b"*Remarks\r\n", False),
            (b"PK\x03\x04", False),
            (b"%PDF-1.4\n", False),
            (b"\xef\xbb\xbf*R2\r\n", False),
            # Close to a version line, but not one a document starts with.
            (b"*R2\n", False),
            (b"*R3\r\n", False),
            (b"*R\r\n", False),
            (b"*R22\r\n", False),
            (b" *R2\r\n", False),
            (b"\r\n*R2\r\n", False),
            # Lines the reader takes in a header, but weak evidence alone.
            (b"FTL0100\r\n", False),
            (b"TSome text\x00\r\n", False),
            # Cut short.
            (b"", False),
            (b"*R2", False),
            (b"*R2\r", False),
        ]
        for head, claimed in cases:
            with self.subTest(head):
                self.assertEqual(evidence.is_document_start(head[: evidence.HEAD_SIZE]), claimed)


class FindingTheProgram(unittest.TestCase):
    def test_variable_then_install_prefix_then_path(self):
        with Folder() as folder:
            (folder / "prefix").mkdir()
            (folder / "path").mkdir()
            installed = write_program(folder / "prefix", converter.PROGRAM, "")
            on_path = write_program(folder / "path", converter.PROGRAM, "")
            prefix, path, nowhere = str(folder / "prefix"), str(folder / "path"), str(folder / "x")
            cases = [
                ({"MANUSCRIPT_CONVERT": "/named/one", "PATH": path}, prefix, "/named/one"),
                ({"MANUSCRIPT_CONVERT": "", "PATH": path}, prefix, installed),
                ({"PATH": path}, prefix, installed),
                ({"PATH": path}, nowhere, on_path),
                ({"PATH": nowhere}, nowhere, None),
            ]
            for environ, bindir, found in cases:
                with self.subTest(environ=environ, bindir=bindir):
                    self.assertEqual(converter.find_program(environ, bindir), found)

    def test_the_code_page_comes_from_the_options(self):
        for options, page in [(None, "CP437"), ("", "CP437"), (" CP850 ", "CP850")]:
            self.assertEqual(converter.code_page(options), page)


class RunningTheProgram(unittest.TestCase):
    def test_the_document_goes_to_a_private_file_that_is_removed(self):
        document = b"*R2\r\n*B\r\nTcaf\x82\x00\r\n*E\r\n"
        with Folder() as folder:
            program = write_program(folder, "convert", RECORDING_PROGRAM)
            # A name no shell would leave as one word.
            flat = converter.convert_to_flat_odt(document, program, "CP850 ; touch pwned")
            self.assertEqual(flat, b"<?xml version='1.0'?><office:document/>")
            record = json.loads((folder / "record.json").read_text())
            self.assertEqual(record["argv"][:3], ["--to", "fodt", "--encoding=CP850 ; touch pwned"])
            self.assertEqual(len(record["argv"]), 4)
            self.assertEqual(bytes.fromhex(record["bytes"]), document)
            self.assertEqual(record["mode"], "0o600")
            self.assertEqual(sorted(p.name for p in folder.iterdir()), ["convert", "record.json"])

    def test_the_documents_name_and_date_reach_the_program(self):
        with Folder() as folder:
            program = write_program(folder, "convert", RECORDING_PROGRAM)
            converter.convert_to_flat_odt(b"*B\r\n", program, "CP437", "-LETTER.MSC", 1700000000)
            record = json.loads((folder / "record.json").read_text())
            self.assertEqual(record["argv"][3], "--name=-LETTER.MSC")
            self.assertEqual(record["mtime"], 1700000000)
            letter = folder / "BRIEF 1.MSC"
            letter.write_bytes(b"*B\r\n")
            os.utime(letter, (1600000000, 1600000000))
            cases = [
                (letter.as_uri(), ("BRIEF 1.MSC", 1600000000)),
                ((folder / "gone.msc").as_uri(), ("gone.msc", None)),
                ("https://example.org/docs/MEMO.MSC", ("MEMO.MSC", None)),
                ("", (None, None)),
                (None, (None, None)),
            ]
            for url, origin in cases:
                with self.subTest(url):
                    self.assertEqual(converter.origin_of(url), origin)

    def test_failures_are_reported_and_leave_nothing_behind(self):
        with Folder() as folder:
            refusing = "sys.stderr.write('no document\\n'); sys.exit(1)"
            cases = [
                (write_program(folder, "refuses", refusing), "status 1: no document"),
                (write_program(folder, "crashes", "os.kill(os.getpid(), %d)" % signal.SIGSEGV),
                 "status -%d" % signal.SIGSEGV),
                (write_program(folder, "silent", ""), "wrote nothing"),
                (str(folder / "missing"), "No such file"),
                (None, "manuscript-convert not found"),
            ]
            programs = sorted(p.name for p in folder.iterdir())
            for program, said in cases:
                with self.subTest(program):
                    with self.assertRaises(converter.ConversionError) as caught:
                        converter.convert_to_flat_odt(b"*R2\r\n", program, "CP437")
                    self.assertIn(said, str(caught.exception))
                    self.assertEqual(sorted(p.name for p in folder.iterdir()), programs)


class Stream(unohelper.Base, XInputStream):
    """A stand-in for the office's input stream over some bytes, read only forwards."""

    def __init__(self, data, chunk=1 << 20, fails=False):
        self.data, self.chunk, self.fails, self.position = data, chunk, fails, 0

    def readBytes(self, ignored, count):
        if self.fails:
            raise RuntimeError("the stream broke")
        part = self.data[self.position : self.position + min(count, self.chunk)]
        self.position += len(part)
        return len(part), uno.ByteSequence(part)


class SeekableStream(Stream, XSeekable):
    def seek(self, position):
        self.position = position


def descriptor(**values):
    return tuple(PropertyValue(Name=name, Value=value) for name, value in values.items())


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

    def test_the_import_fails_quietly_when_the_program_does(self):
        with Folder() as folder:
            program = write_program(folder, "refuses", "sys.exit(1)")
            importer = manuscript_filter.ImportFilter(None)
            importer.setTargetDocument(object())
            saved = os.environ.get(converter.PROGRAM_VARIABLE)
            os.environ[converter.PROGRAM_VARIABLE] = program
            try:
                self.assertFalse(importer.filter(descriptor(InputStream=Stream(b"*R2\r\n"))))
                self.assertFalse(importer.filter(descriptor(InputStream=Stream(b"", fails=True))))
                self.assertFalse(importer.filter(descriptor()))
            finally:
                if saved is None:
                    del os.environ[converter.PROGRAM_VARIABLE]
                else:
                    os.environ[converter.PROGRAM_VARIABLE] = saved


if __name__ == "__main__":
    unittest.main()
