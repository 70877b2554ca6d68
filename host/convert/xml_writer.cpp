#include "host/convert/xml_writer.h"

#include "host/convert/markup_escaping.h"

namespace convert {

void XmlWriter::startDocument() {
    xml_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void XmlWriter::endDocument() {
    CloseStartTag();
    xml_ += '\n';
}

void XmlWriter::startElement(const char* name, const librevenge::RVNGPropertyList& attributes) {
    CloseStartTag();
    xml_ += '<';
    xml_ += name;
    librevenge::RVNGPropertyList::Iter attribute(attributes);
    for (attribute.rewind(); attribute.next();) {
        if (attribute.child() != nullptr) continue;  // nested lists are not attributes
        xml_ += ' ';
        xml_ += attribute.key();
        xml_ += "=\"";
        AppendEscaped(xml_, attribute()->getStr().cstr(), Markup::kXmlAttribute);
        xml_ += '"';
    }
    startTagOpen_ = true;
}

void XmlWriter::endElement(const char* name) {
    // Nothing has been written inside the element, so its open tag becomes the empty form and name
    // is not needed.
    if (startTagOpen_) {
        xml_ += "/>";
        startTagOpen_ = false;
        return;
    }
    xml_ += "</";
    xml_ += name;
    xml_ += '>';
}

void XmlWriter::characters(const librevenge::RVNGString& text) {
    if (text.empty()) return;
    CloseStartTag();
    AppendEscaped(xml_, text.cstr(), Markup::kXmlText);
}

void XmlWriter::CloseStartTag() {
    if (!startTagOpen_) return;
    xml_ += '>';
    startTagOpen_ = false;
}

}  // namespace convert
