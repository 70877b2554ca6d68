"""The extension's UNO component: type detection and the import filter for
Lotus Manuscript documents.

The office reports nothing of what goes wrong in here: a failure shows only as
a document that "could not be loaded". With MANUSCRIPT_OFFICE_LOG set, every
failure is written to standard error.
"""

import os
import sys
import traceback

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.document import XExtendedFilterDetection, XFilter, XImporter
from com.sun.star.lang import XInitialization, XServiceInfo

from manuscript_office import converter, evidence

TYPE_NAME = "writer_Lotus_Manuscript_Document"
DETECTION_NAME = "manuscript.filter.TypeDetection"
FILTER_NAME = "manuscript.filter.ImportFilter"
# The office's own reader of flat ODT, which loads what the converter writes.
FLAT_ODT_FILTER = "OpenDocument Text Flat XML"
LOG_VARIABLE = "MANUSCRIPT_OFFICE_LOG"
READ_SIZE = 1 << 16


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


def read_bytes(stream, limit=None):
    """Up to limit bytes of the stream (all of it when limit is None)."""
    parts = []
    size = 0
    while limit is None or size < limit:
        want = READ_SIZE if limit is None else min(READ_SIZE, limit - size)
        count, data = stream.readBytes(None, want)
        if count <= 0:
            break
        parts.append(data.value[:count])
        size += count
    return b"".join(parts)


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
    into the target document through the office's flat ODT import."""

    implementation = FILTER_NAME
    services = ("com.sun.star.document.ImportFilter",)

    def __init__(self, context):
        self.context = context
        self.target = None

    def initialize(self, arguments):
        pass

    def setTargetDocument(self, document):
        self.target = document

    def cancel(self):
        pass

    def filter(self, descriptor):
        try:
            stream = value_of(descriptor, "InputStream")
            if stream is None or self.target is None:
                log("import: no input stream or no target document")
                return False
            rewind(stream)
            name, modified = converter.origin_of(value_of(descriptor, "URL"))
            flat = converter.convert_to_flat_odt(
                read_bytes(stream),
                converter.find_program(),
                converter.code_page(value_of(descriptor, "FilterOptions")),
                name,
                modified,
            )
            return self.load_flat_odt(flat, descriptor)
        except converter.ConversionError as problem:
            log("import: " + str(problem))
        except Exception:
            log_failure("import")
        return False

    def load_flat_odt(self, flat, descriptor):
        manager = self.context.ServiceManager
        factory = manager.createInstanceWithContext(
            "com.sun.star.document.FilterFactory", self.context
        )
        importer = factory.createInstanceWithArguments(FLAT_ODT_FILTER, ())
        importer.setTargetDocument(self.target)
        stream = manager.createInstanceWithArgumentsAndContext(
            "com.sun.star.io.SequenceInputStream", (uno.ByteSequence(flat),), self.context
        )
        passed = [
            p for p in descriptor if p.Name not in ("InputStream", "FilterName", "FilterOptions")
        ]
        passed.append(PropertyValue(Name="InputStream", Value=stream))
        passed.append(PropertyValue(Name="FilterName", Value=FLAT_ODT_FILTER))
        if not importer.filter(tuple(passed)):
            log("import: the flat ODT import refused the converted document")
            return False
        return True


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(TypeDetection, DETECTION_NAME, TypeDetection.services)
g_ImplementationHelper.addImplementation(ImportFilter, FILTER_NAME, ImportFilter.services)
