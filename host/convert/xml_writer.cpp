/*
 * Builds an XML document as one string from start, text and end calls. A start tag is left without
 * its '>' until the next call shows whether the element has content, and startTagOpen_ carries
 * that state between calls. Element and attribute names are copied as given, and nesting is not
 * checked, so the caller must pass valid names and balance its calls.
 */
#include "host/convert/xml_writer.h"

namespace convert {

void AppendEscapedXml(std::string& out, const char* text, bool attributeValue) {
    for (const char* p = text; *p != '\0'; ++p) {
        // Bytes of 0x80 and above would be negative in a signed char and fail the 0x20 test below;
        // unsigned, they pass through and UTF-8 stays intact.
        const auto byte = static_cast<unsigned char>(*p);
        switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += attributeValue ? "&quot;" : "\"";
                break;
            case '\t':
                // A parser turns a raw tab or newline in an attribute value into a space; a
                // character reference survives.
                out += attributeValue ? "&#9;" : "\t";
                break;
            case '\n':
                out += attributeValue ? "&#10;" : "\n";
                break;
            case '\r':
                out += "&#13;";  // a raw CR would be read back as LF
                break;
            default:
                if (byte >= 0x20) out += static_cast<char>(byte);  // other controls: not XML
        }
    }
}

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
        AppendEscapedXml(xml_, attribute()->getStr().cstr(), true);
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
    // Returning before CloseStartTag lets an element with empty text still end as "/>".
    if (text.empty()) return;
    CloseStartTag();
    AppendEscapedXml(xml_, text.cstr(), false);
}

void XmlWriter::CloseStartTag() {
    if (!startTagOpen_) return;
    xml_ += '>';
    startTagOpen_ = false;
}

}  // namespace convert
