// Serialises what libodfgen hands its document handlers as one XML document.
// libodfgen passes text and attribute values raw; both are escaped here, by
// AppendEscaped.
#pragma once

#include <libodfgen/libodfgen.hxx>
#include <string>

namespace convert {

class XmlWriter final : public OdfDocumentHandler {
  public:
    void startDocument() override;
    void endDocument() override;
    void startElement(const char* name, const librevenge::RVNGPropertyList& attributes) override;
    void endElement(const char* name) override;
    void characters(const librevenge::RVNGString& text) override;

    // The document written so far.
    const std::string& xml() const { return xml_; }

  private:
    void CloseStartTag();

    std::string xml_;
    bool startTagOpen_ = false;  // "<name ..." written, its ">" not yet
};

}  // namespace convert
