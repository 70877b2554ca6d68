"""The extension's UNO component: type detection and the import filter for
Lotus Manuscript documents.

When a document cannot be converted, the reason goes to the load's
interaction handler as an error request, which the office shows in a message
box before its own "could not be loaded", and to standard error, where a
headless conversion shows it. With MANUSCRIPT_OFFICE_LOG set, what goes wrong
in type detection is written to standard error too.
"""

import os
import sys
import traceback
import urllib.parse

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.document import XExtendedFilterDetection, XFilter, XImporter
from com.sun.star.io import XInputStream
from com.sun.star.lang import XInitialization, XServiceInfo
from com.sun.star.task import XInteractionAbort, XInteractionRequest
from com.sun.star.ucb import InteractiveAugmentedIOException

from manuscript_office import converter, evidence

TYPE_NAME = "writer_Lotus_Manuscript_Document"
DETECTION_NAME = "manuscript.filter.TypeDetection"
FILTER_NAME = "manuscript.filter.ImportFilter"
# The office's own reader of flat ODT, which loads what the converter writes.
FLAT_ODT_FILTER = "OpenDocument Text Flat XML"
LOG_VARIABLE = "MANUSCRIPT_OFFICE_LOG"


def log(message):
    if os.environ.get(LOG_VARIABLE):
        print("manuscript-filter: " + message, file=sys.stderr, flush=True)


def log_failure(what):
    log(what + ": " + traceback.format_exc().strip())


def value_of(descriptor, name):
    for property in descriptor:
        if property.Name == name:
            return property.Value
    return None


def rewind(stream):
    # A seekable stream may have been read by another detector before us.
    if hasattr(stream, "seek"):
        stream.seek(0)


def read_bytes(stream, limit):
    """Up to limit bytes of the stream."""
    parts = []
    size = 0
    while size < limit:
        count, data = stream.readBytes(None, limit - size)
        if count <= 0:
            break
        parts.append(data.value[:count])
        size += count
    return b"".join(parts)


def reader_of(stream):
    """read(count) over an office input stream: bytes, none at its end."""

    def read(count):
        got, data = stream.readBytes(None, count)
        return data.value[:got] if got > 0 else b""

    return read


def size_of(stream):
    """The stream's length when it can tell it, else None."""
    try:
        if hasattr(stream, "getLength"):
            return stream.getLength() - stream.getPosition()
    except Exception:
        pass
    return None


def document_name(descriptor):
    """The file's name from the descriptor's URL ("letter.msc"), or None."""
    url = value_of(descriptor, "URL") or ""
    path = urllib.parse.urlsplit(url).path
    name = urllib.parse.unquote(path.rstrip("/").rsplit("/", 1)[-1]) if path else ""
    return name or None


class Abort(unohelper.Base, XInteractionAbort):
    def select(self):
        pass


class ErrorRequest(unohelper.Base, XInteractionRequest):
    """Tells the user why the document was not loaded.

    The office's handler shows an I/O error with a resource name as "General
    input/output error while accessing NAME." for a file, so the name it gets
    is the file's name followed by the reason. Other handlers read the
    exception's Message, which is the reason alone."""

    def __init__(self, url, name, reason):
        text = (name or "the document") + ": " + reason.rstrip(".")
        arguments = (
            PropertyValue(Name="Uri", Value=url if url.startswith("file:") else text),
            PropertyValue(Name="ResourceName", Value=text),
        )
        self.request = InteractiveAugmentedIOException(
            reason, None,
            uno.Enum("com.sun.star.task.InteractionClassification", "ERROR"),
            uno.Enum("com.sun.star.ucb.IOErrorCode", "GENERAL"),
            arguments)
        self.continuations = (Abort(),)

    def getRequest(self):
        return self.request

    def getContinuations(self):
        return self.continuations


class ChildOutput(unohelper.Base, XInputStream):
    """The office's input stream over what the converter writes, read as it comes."""

    def __init__(self, conversion):
        self.conversion = conversion

    def readBytes(self, ignored, count):
        data = self.conversion.read(count)
        return len(data), uno.ByteSequence(data)

    def readSomeBytes(self, ignored, count):
        return self.readBytes(ignored, count)

    def skipBytes(self, count):
        while count > 0:
            data = self.conversion.read(min(count, converter.CHUNK_SIZE))
            if not data:
                break
            count -= len(data)

    def available(self):
        return 0

    def closeInput(self):
        pass


class ServiceInfo(unohelper.Base, XServiceInfo):
    implementation = ""
    services = ()

    def getImplementationName(self):
        return self.implementation

    def supportsService(self, name):
        return name in self.services

    def getSupportedServiceNames(self):
        return self.services


class TypeDetection(ServiceInfo, XExtendedFilterDetection):
    """Claims a file for the type only when its first line says it is a document."""

    implementation = DETECTION_NAME
    services = ("com.sun.star.document.ExtendedTypeDetection",)

    def __init__(self, context):
        self.context = context

    # The office takes the descriptor back with the type name: from Python the
    # answer is the pair, and a bare name would send the file to plain text.
    def detect(self, descriptor):
        try:
            stream = value_of(descriptor, "InputStream")
            if stream is not None:
                rewind(stream)
                head = read_bytes(stream, evidence.HEAD_SIZE)
                rewind(stream)
                if evidence.is_document_start(head):
                    return TYPE_NAME, descriptor
        except Exception:
            log_failure("detection")
        return "", descriptor


class ImportFilter(ServiceInfo, XFilter, XImporter, XInitialization):
    """Converts the document to flat ODT with manuscript-convert and loads that
    into the target document through the office's flat ODT import, the
    document going to the program and its output coming back a piece at a
    time."""

    implementation = FILTER_NAME
    services = ("com.sun.star.document.ImportFilter",)

    def __init__(self, context):
        self.context = context
        self.target = None
        self.conversion = None
        self.cancelled = False

    def initialize(self, arguments):
        pass

    def setTargetDocument(self, document):
        self.target = document

    def cancel(self):
        self.cancelled = True
        conversion = self.conversion
        if conversion is not None:
            conversion.cancel()

    def filter(self, descriptor):
        url = value_of(descriptor, "URL") or ""
        name = document_name(descriptor)
        try:
            stream = value_of(descriptor, "InputStream")
            if stream is None or self.target is None:
                raise converter.ConversionError("no document to read, or none to load it into")
            rewind(stream)
            self.convert(stream, name, descriptor)
            return True
        except converter.ConversionError as problem:
            reason = str(problem)
        except Exception:
            log_failure("import")
            reason = "the import failed: " + traceback.format_exc().strip().splitlines()[-1]
        self.report(descriptor, url, name, reason)
        return False

    def convert(self, stream, name, descriptor):
        size = size_of(stream)
        if size is not None and size >= converter.SIZE_LIMIT:
            raise converter.ConversionError(
                "too large (%.1f GiB): the format's offsets cannot address 2 GiB or more"
                % (size / (1 << 30)))
        program = converter.find_program()
        page = converter.code_page(value_of(descriptor, "FilterOptions"))
        conversion = converter.Conversion(program, page, name)
        self.conversion = conversion
        try:
            if self.cancelled:
                conversion.cancel()
            # The program reads all of its standard input before it writes.
            conversion.send(reader_of(stream), size)
            try:
                loaded = self.load_flat_odt(ChildOutput(conversion), descriptor)
            except Exception:
                log_failure("flat ODT import")
                loaded = False
            # The program's own reason, when it failed, comes before ours.
            said = conversion.finish()
            if not loaded:
                raise converter.ConversionError(
                    "the office could not read what " + converter.PROGRAM + " wrote")
            if said:
                log("import: " + said)
        finally:
            self.conversion = None
            conversion.close()

    def report(self, descriptor, url, name, reason):
        print("manuscript-filter: " + (name + ": " if name else "") + reason,
              file=sys.stderr, flush=True)
        handler = value_of(descriptor, "InteractionHandler")
        if handler is not None:
            try:
                handler.handle(ErrorRequest(url, name, reason))
            except Exception:
                log_failure("interaction handler")

    def load_flat_odt(self, flat, descriptor):
        manager = self.context.ServiceManager
        factory = manager.createInstanceWithContext(
            "com.sun.star.document.FilterFactory", self.context
        )
        importer = factory.createInstanceWithArguments(FLAT_ODT_FILTER, ())
        importer.setTargetDocument(self.target)
        passed = [
            p for p in descriptor
            if p.Name not in ("InputStream", "FilterName", "FilterOptions", "InteractionHandler")
        ]
        passed.append(PropertyValue(Name="InputStream", Value=flat))
        passed.append(PropertyValue(Name="FilterName", Value=FLAT_ODT_FILTER))
        return importer.filter(tuple(passed))


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(TypeDetection, DETECTION_NAME, TypeDetection.services)
g_ImplementationHelper.addImplementation(ImportFilter, FILTER_NAME, ImportFilter.services)
