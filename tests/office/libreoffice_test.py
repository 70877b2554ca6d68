"""The packed extension in LibreOffice: the build's .oxt installed with
unopkg into a profile of its own, as the README says, then documents opened
headless by type detection alone and compared with what manuscript-convert
itself writes, and failures that say why, on standard error and to an
interaction handler of the test's own.

unopkg refuses a per-user install to root, so as root the office runs as an
ordinary user. The extension finds the build's program by itself when that
user may run it; otherwise (a build in root's home) the test names copies of
the program and the filter in a folder of that user's."""

import os
import pathlib
import random
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
import zipfile

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.task import XInteractionHandler

EXTENSION = pathlib.Path(os.environ["MSF_EXTENSION"])
CONVERT = pathlib.Path(os.environ["MSF_CONVERT"])
FILTER = pathlib.Path(os.environ["MSF_FILTER"])
SAMPLES = pathlib.Path(os.environ["MSF_SAMPLES"])
SOFFICE = shutil.which("soffice")
UNOPKG = shutil.which("unopkg")
ORDINARY_USER = 65534  # nobody
TIMEOUT = 300

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
}


def name(qualified):
    prefix, local = qualified.split(":")
    return "{" + NS[prefix] + "}" + local


PARAGRAPHS = {name("text:p"), name("text:h")}
NOTE = name("text:note")


def inches(length):
    """A length in inches, whatever unit LibreOffice or libodfgen wrote it in."""
    if not length:
        return 0.0
    for unit, per_inch in (("in", 1), ("cm", 2.54), ("mm", 25.4), ("pt", 72)):
        if length.endswith(unit):
            return round(float(length[: -len(unit)]) / per_inch, 3)
    raise ValueError(length)


def percent(value):
    return round(float(value.rstrip("%")), 1) if value else 100.0


ALIGNMENT = {"": "start", "left": "start", "start": "start", "right": "end", "end": "end"}


class Document:
    """What the tests compare of an ODF text document: each paragraph's text
    and format, the notes, and the running heads and feet."""

    def __init__(self, roots):
        self.styles = {}
        for root in roots:
            for style in root.iter(name("style:style")):
                if style.get(name("style:family")) == "paragraph":
                    self.styles[style.get(name("style:name"))] = style
        body = roots[0].find("office:body/office:text", NS)
        self.paragraphs, self.notes = [], []
        self.walk(body)
        # Which page styles hold them is the writer's choice: only what they say counts.
        self.heads_and_feet = set()
        for root in roots:
            for page in root.iter(name("style:master-page")):
                for part in page:
                    text = "\n".join(self.text(p) for p in part.iter() if p.tag in PARAGRAPHS)
                    if text.strip():
                        self.heads_and_feet.add((part.tag.split("}")[1], text))

    @classmethod
    def flat(cls, xml):
        return cls([ET.fromstring(xml)])

    @classmethod
    def packaged(cls, path):
        with zipfile.ZipFile(path) as package:
            parts = ("content.xml", "styles.xml")
            return cls([ET.fromstring(package.read(part)) for part in parts])

    def walk(self, element):
        for child in element:
            if child.tag in PARAGRAPHS:
                self.paragraphs.append((self.text(child), self.format(child)))
            if child.tag == NOTE:
                body = child.find("text:note-body", NS).iter()
                self.notes.append("\n".join(self.text(p) for p in body if p.tag in PARAGRAPHS))
            else:
                self.walk(child)

    def text(self, element):
        parts = [element.text or ""]
        for child in element:
            if child.tag == name("text:tab"):
                parts.append("\t")
            elif child.tag == name("text:line-break"):
                parts.append("\n")
            elif child.tag == name("text:s"):
                parts.append(" " * int(child.get(name("text:c"), "1")))
            elif child.tag not in (NOTE, name("text:note-citation")):
                parts.append(self.text(child))
            parts.append(child.tail or "")
        return "".join(parts)

    def format(self, paragraph):
        """The paragraph's own format, its style's parents' filled in."""
        properties, tabs = {}, None
        style = self.styles.get(paragraph.get(name("text:style-name")))
        while style is not None:
            found = style.find("style:paragraph-properties", NS)
            if found is not None:
                for key, value in found.attrib.items():
                    properties.setdefault(key, value)
                stops = found.find("style:tab-stops", NS)
                if tabs is None and stops is not None:
                    # The office keeps a paragraph's stops in the order of their positions.
                    tabs = sorted(
                        (
                            inches(stop.get(name("style:position"))),
                            stop.get(name("style:type"), "left"),
                            stop.get(name("style:char"), ""),
                        )
                        for stop in stops
                    )
            style = self.styles.get(style.get(name("style:parent-style-name")))
        get = lambda key: properties.get(name(key), "")  # noqa: E731
        return {
            "align": ALIGNMENT.get(get("fo:text-align"), get("fo:text-align")),
            "left": inches(get("fo:margin-left")),
            "right": inches(get("fo:margin-right")),
            "indent": inches(get("fo:text-indent")),
            "above": inches(get("fo:margin-top")),
            "below": inches(get("fo:margin-bottom")),
            "line height": percent(get("fo:line-height")),
            "tabs": tabs or [],
        }


def as_ordinary_user(command):
    if os.geteuid() != 0:
        return command
    user = str(ORDINARY_USER)
    return ["setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "--"] + command


class TextHandler(unohelper.Base, XInteractionHandler):
    """The test's own handler: for each request, the text that the office's
    handler would show, then the first way out. (This Python's bridge cannot
    hand the request's exception itself to Python; the office reads it.)"""

    def __init__(self, texts):
        self.resolver = texts
        self.texts = []

    def handle(self, request):
        text = self.resolver.getStringFromInformationalRequest(request)
        self.texts.append(text.Value if text.IsPresent else "")
        continuations = request.getContinuations()
        if continuations:
            continuations[0].select()


@unittest.skipUnless(SOFFICE and UNOPKG, "LibreOffice is not installed (libreoffice-writer-nogui)")
class InLibreOffice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="office-extension-"))
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        bin = cls.folder / "bin"
        bin.mkdir()
        shutil.copy(CONVERT, bin / "manuscript-convert")
        shutil.copy(FILTER, bin / "libmanuscript_filter.so")
        shutil.copy(EXTENSION, cls.folder / EXTENSION.name)
        (cls.folder / "tmp").mkdir()
        cls.inputs = cls.folder / "in"
        cls.inputs.mkdir()
        cls.documents = {}  # what manuscript-convert reads in each input
        for sample in sorted(SAMPLES.glob("*.msc")):
            cls.add_document(sample.name, sample.read_bytes())
        letter = (SAMPLES / "letter.msc").read_bytes()
        # Found by its first line under names that no type claims. (A name
        # that another type claims, such as .txt, goes to that type first.)
        cls.add_document("letter-copy.ltr", letter)
        cls.add_document("LETTER", letter)
        # Cut short in the middle of a paragraph's text; garbled after the first line.
        cls.add_document("truncated.msc", letter[: letter.index(b"as many widgets")])
        garbled = bytearray(letter)
        chance = random.Random(18)
        for _ in range(12):
            garbled[chance.randrange(8, len(garbled))] = chance.randrange(256)
        cls.add_document("damaged.msc", bytes(garbled))
        cls.add_document("code-page.msc", b"*R2\r\n*B\r\nTK\x9Bbenhavn\x00\r\n*E\r\n")
        (cls.inputs / "plain.msc").write_bytes(b"Notes for the meeting\nTake the minutes\n")
        if os.geteuid() == 0:
            for path in [cls.folder, *cls.folder.rglob("*")]:
                os.chown(path, ORDINARY_USER, ORDINARY_USER)

        cls.environment = {
            "PATH": os.environ.get("PATH", os.defpath),
            "HOME": str(cls.folder),
            "TMPDIR": str(cls.folder / "tmp"),
            "LANG": "C.UTF-8",
        }
        # The README's steps: nothing to set when the user may run the build's program.
        cls.finds_the_build = cls.run_as_user(["test", "-x", str(CONVERT)]).returncode == 0
        if not cls.finds_the_build:
            cls.environment["MANUSCRIPT_CONVERT"] = str(bin / "manuscript-convert")
            cls.environment["MANUSCRIPT_FILTER"] = str(bin / "libmanuscript_filter.so")
        cls.profile = "-env:UserInstallation=file://" + str(cls.folder / "profile")
        added = cls.run_as_user([UNOPKG, "add", cls.profile, str(cls.folder / EXTENSION.name)])
        listed = cls.run_as_user([UNOPKG, "list", cls.profile])
        assert "manuscript.filter" in listed.stdout, added.stdout + added.stderr + listed.stderr
        # One office start for every document, by type detection alone.
        cls.odt = cls.convert("odt", sorted(cls.inputs.iterdir()))

    @classmethod
    def add_document(cls, file_name, data):
        path = cls.inputs / file_name
        path.write_bytes(data)
        cls.documents[file_name] = path

    @classmethod
    def run_as_user(cls, command):
        return subprocess.run(
            as_ordinary_user(command),
            env=cls.environment,
            cwd=cls.folder,
            capture_output=True,
            text=True,
            timeout=TIMEOUT,
            check=False,
        )

    @classmethod
    def convert(cls, target, inputs, *options, environment=None):
        """The folder of what the office made of the inputs, and what it said.
        Its exit status says nothing: it is 0 even when a document failed."""
        out = cls.folder / ("out-" + target + "-" + str(len(list(cls.folder.glob("out-*")))))
        saved = cls.environment
        cls.environment = dict(saved, **(environment or {}))
        try:
            ran = cls.run_as_user(
                [SOFFICE, "--headless", "--norestore", cls.profile, *options,
                 "--convert-to", target, "--outdir", str(out), *map(str, inputs)]
            )
        finally:
            cls.environment = saved
        return out, ran.stdout + ran.stderr

    def output(self, converted, file_name, extension):
        folder, said = converted
        path = folder / (pathlib.Path(file_name).stem + "." + extension)
        self.assertTrue(path.exists(), file_name + " was not converted:\n" + said)
        return path

    def ours(self, path):
        made = subprocess.run([str(CONVERT), "--to", "fodt", str(path)], capture_output=True,
                              check=True, timeout=TIMEOUT)
        return Document.flat(made.stdout)

    def test_documents_open_as_manuscript_convert_reads_them(self):
        for file_name, path in self.documents.items():
            with self.subTest(file_name):
                office = Document.packaged(self.output(self.odt, file_name, "odt"))
                ours = self.ours(path)
                self.assertTrue(any(text for text, _ in ours.paragraphs))
                self.assertEqual(office.paragraphs, ours.paragraphs)
                self.assertEqual(office.notes, ours.notes)
                self.assertEqual(office.heads_and_feet, ours.heads_and_feet)
        footnotes = Document.packaged(self.output(self.odt, "footnotes.msc", "odt"))
        self.assertIn("See the company archive, box 12.", footnotes.notes)
        truncated = Document.packaged(self.output(self.odt, "truncated.msc", "odt"))
        self.assertIn("Dear reader, this quarter we shipped twice ",
                      [text for text, _ in truncated.paragraphs])

    def test_plain_text_under_the_extension_is_left_to_the_text_import(self):
        office = Document.packaged(self.output(self.odt, "plain.msc", "odt"))
        self.assertEqual([text for text, _ in office.paragraphs],
                         ["Notes for the meeting", "Take the minutes"])

    def test_the_code_page_comes_from_the_filter_options(self):
        office = Document.packaged(self.output(self.odt, "code-page.msc", "odt"))
        self.assertEqual([text for text, _ in office.paragraphs], ["K¢benhavn"])
        chosen = self.convert("odt", [self.documents["code-page.msc"]],
                              "--infilter=Lotus Manuscript:CP850")
        office = Document.packaged(self.output(chosen, "code-page.msc", "odt"))
        self.assertEqual([text for text, _ in office.paragraphs], ["København"])

    def test_the_build_s_program_is_found_with_nothing_set(self):
        if not self.finds_the_build:
            self.skipTest("the office's user may not run " + str(CONVERT))
        self.assertNotIn("MANUSCRIPT_CONVERT", self.environment)
        self.output(self.odt, "letter.msc", "odt")

    def test_a_failure_says_why_before_the_office_does(self):
        letter = self.documents["letter.msc"]
        cases = [
            ({}, ["--infilter=Lotus Manuscript:UTF-16"], "'UTF-16' is a multi-byte encoding"),
            ({"MANUSCRIPT_CONVERT": str(self.folder / "nowhere")}, [], "cannot run"),
        ]
        for environment, options, reason in cases:
            with self.subTest(reason):
                folder, said = self.convert("odt", [letter], *options, environment=environment)
                self.assertFalse((folder / "letter.odt").exists())
                line = "manuscript-filter: letter.msc: "
                self.assertIn(line, said)
                ours = said.index(line)
                self.assertIn(reason, said[ours:].splitlines()[0])
                office = said.find("could not be loaded")
                self.assertTrue(office < 0 or ours < office, said)

    def test_the_reason_reaches_the_load_s_interaction_handler(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        connection = "socket,host=127.0.0.1,port=%d;urp;" % port
        office = subprocess.Popen(
            as_ordinary_user([SOFFICE, "--headless", "--norestore", "--invisible", self.profile,
                              "--accept=" + connection]),
            env=self.environment, cwd=self.folder, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE)
        self.addCleanup(office.kill)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        for attempt in range(300):
            try:
                context = resolver.resolve("uno:" + connection + "StarOffice.ComponentContext")
                break
            except Exception:
                if office.poll() is not None or attempt == 299:
                    raise
                time.sleep(0.1)
        manager = context.ServiceManager
        texts = manager.createInstanceWithContext(
            "com.sun.star.task.InteractionRequestStringResolver", context)
        handler = TextHandler(texts)
        desktop = manager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        url = uno.systemPathToFileUrl(str(self.documents["letter.msc"]))
        arguments = (PropertyValue(Name="InteractionHandler", Value=handler),
                     PropertyValue(Name="Hidden", Value=True),
                     PropertyValue(Name="FilterOptions", Value="UTF-16"))
        try:
            document = desktop.loadComponentFromURL(url, "_blank", 0, arguments)
        except Exception:
            document = None
        try:
            desktop.terminate()
        except Exception:
            pass  # the office ends with the connection
        office.wait(timeout=TIMEOUT)
        self.assertIsNone(document)
        # The first thing the user is told: the message the office's own
        # handler shows for the request, which names the file and the reason.
        self.assertTrue(handler.texts, "the handler was never asked")
        self.assertIn("letter.msc: ", handler.texts[0])
        self.assertIn("'UTF-16' is a multi-byte encoding", handler.texts[0])

    @unittest.skipUnless(shutil.which("pdftotext"), "pdftotext is not installed (poppler-utils)")
    def test_a_document_prints_to_pdf(self):
        converted = self.convert("pdf", [self.documents["letter.msc"]])
        text = subprocess.run(["pdftotext", str(self.output(converted, "letter.msc", "pdf")), "-"],
                              capture_output=True, text=True, check=True).stdout
        for line in ["Quarterly Report", "Dear reader, this quarter we shipped twice as many",
                     "Sprockets", "The Board"]:
            self.assertIn(line, text)
        self.assertNotIn("*R2", text)
        # On Letter paper, titled after the document's own name.
        info = subprocess.run(["pdfinfo", str(self.output(converted, "letter.msc", "pdf"))],
                              capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"Page size: +612 x 792 pts")
        self.assertRegex(info, r"Title: +letter\n")


if __name__ == "__main__":
    unittest.main()
