"""The documents' type on the desktop: the shared-mime-info entry read back
against the shared table of first lines, then, where the tools are
installed, a scratch database made with update-mime-database and asked with
gio, as a file manager asks it; and the desktop entry that opens the type in
Writer."""

import configparser
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

DESKTOP = pathlib.Path(os.environ["MSF_DESKTOP_DIR"])
SAMPLES = pathlib.Path(os.environ["MSF_SAMPLES"])
DETECTION_TABLE = pathlib.Path(os.environ["MSF_DETECTION_TABLE"])
TYPE = "application/x-lotus-manuscript"
MIME = "{http://www.freedesktop.org/standards/shared-mime-info}"
ENTRY = DESKTOP / "libreoffice-manuscript-filter.desktop"
SYSTEM_MIME = pathlib.Path("/usr/share/mime/packages/freedesktop.org.xml")


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def first_lines():
    """The shared table of first lines: (bytes, taken for a document)."""
    cases = []
    for line in DETECTION_TABLE.read_text().splitlines():
        if line and not line.startswith("#"):
            answer, head = line.split("\t", 1)
            cases.append((unescape(head), answer == "yes"))
    return cases


def the_type():
    root = ET.parse(DESKTOP / "manuscript-filter.xml").getroot()
    types = root.findall(MIME + "mime-type")
    assert [t.get("type") for t in types] == [TYPE], types
    return types[0]


def matches(match, data):
    """Whether a shared-mime-info string match and all it nests hold for data."""
    assert match.get("type") == "string", match.attrib
    value = unescape(match.get("value"))
    offset = int(match.get("offset"))
    if data[offset : offset + len(value)] != value:
        return False
    inner = match.findall(MIME + "match")
    return not inner or any(matches(m, data) for m in inner)


def magic_says(data):
    return any(matches(m, data) for m in the_type().find(MIME + "magic").findall(MIME + "match"))


class TheEntryReadBack(unittest.TestCase):
    def test_the_magic_is_the_first_line_rule(self):
        cases = first_lines() + [(s.read_bytes(), True) for s in sorted(SAMPLES.glob("*.msc"))]
        self.assertTrue(any(claimed for _, claimed in cases))
        for data, claimed in cases:
            with self.subTest(data[:12]):
                self.assertEqual(magic_says(data), claimed)

    def test_the_name_and_what_it_is_called(self):
        kind = the_type()
        self.assertEqual([g.get("pattern") for g in kind.findall(MIME + "glob")], ["*.msc"])
        self.assertEqual(kind.find(MIME + "comment").text, "Lotus Manuscript document")

    def test_the_desktop_entry_opens_the_type_in_writer(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(ENTRY)
        section = entry["Desktop Entry"]
        self.assertEqual(section["Type"], "Application")
        self.assertIn(TYPE, section["MimeType"].split(";"))
        command = section["Exec"].split()
        self.assertEqual(command[:2], ["libreoffice", "--writer"])
        self.assertIn(command[-1], ("%U", "%F", "%u", "%f"))

    @unittest.skipUnless(shutil.which("desktop-file-validate"), "no desktop-file-validate")
    def test_the_desktop_entry_is_valid(self):
        checked = subprocess.run(["desktop-file-validate", str(ENTRY)], capture_output=True,
                                 text=True)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))


@unittest.skipUnless(shutil.which("update-mime-database") and shutil.which("gio")
                     and SYSTEM_MIME.exists(),
                     "update-mime-database, gio or the system's types are not installed "
                     "(shared-mime-info, libglib2.0-bin)")
class TheDesktopAsksIt(unittest.TestCase):
    """A scratch data folder with the system's types and ours, as a package
    installs them; gio sees nothing else."""

    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="desktop-test-"))
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        packages = cls.folder / "data" / "mime" / "packages"
        packages.mkdir(parents=True)
        shutil.copy(SYSTEM_MIME, packages)
        shutil.copy(DESKTOP / "manuscript-filter.xml", packages)
        subprocess.run(["update-mime-database", str(cls.folder / "data" / "mime")], check=True,
                       capture_output=True)
        applications = cls.folder / "data" / "applications"
        applications.mkdir()
        shutil.copy(ENTRY, applications)
        if shutil.which("update-desktop-database"):
            subprocess.run(["update-desktop-database", str(applications)], check=True)
        cls.environment = {
            "PATH": os.environ.get("PATH", os.defpath),
            "HOME": str(cls.folder),
            "XDG_DATA_HOME": str(cls.folder / "home"),
            "XDG_DATA_DIRS": str(cls.folder / "data"),
            "XDG_CONFIG_HOME": str(cls.folder / "config"),
            "XDG_CONFIG_DIRS": str(cls.folder / "config"),
        }
        cls.files = cls.folder / "files"
        cls.files.mkdir()

    def content_type(self, name, data):
        path = self.files / name
        path.write_bytes(data)
        said = subprocess.run(["gio", "info", "-a", "standard::content-type", str(path)],
                              env=self.environment, capture_output=True, text=True, check=True)
        return said.stdout.rsplit("standard::content-type:", 1)[1].strip()

    def test_documents_are_known_by_name_and_by_first_line(self):
        letter = (SAMPLES / "letter.msc").read_bytes()
        cases = [
            ("letter.msc", letter, TYPE),
            # No name to go by: the first line decides.
            ("LETTER", letter, TYPE),
            ("body-only", b"*B\r\nTBody.\x00\r\n*E\r\n", TYPE),
            ("notes", b"Notes for the meeting\r\n", "text/plain"),
            ("not-quite", b"*R12\r\nsome text\r\n", "text/plain"),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.content_type(name, data), expected)

    @unittest.skipUnless(shutil.which("update-desktop-database"), "no update-desktop-database")
    def test_writer_is_offered_for_the_type(self):
        said = subprocess.run(["gio", "mime", TYPE], env=self.environment, capture_output=True,
                              text=True, check=True).stdout
        self.assertIn(ENTRY.name, said)
