// What libodfgen cannot be told through librevenge, added to the XML it
// writes on its way to the handler: the running head and foot set apart
// from the body (the page layout's header and footer styles), the faces'
// pitch and family in their declarations, and the serif body face as the
// default paragraph style's, so that blank lines and anything without a
// span of its own print in it too.
#pragma once

#include <libodfgen/libodfgen.hxx>
#include <set>
#include <string>

namespace convert {

class OdfPageStyles final : public OdfDocumentHandler {
  public:
    // next must outlive this handler.
    explicit OdfPageStyles(OdfDocumentHandler& next) : next_(next) {}

    void startDocument() override { next_.startDocument(); }
    void endDocument() override { next_.endDocument(); }
    void startElement(const char* name, const librevenge::RVNGPropertyList& attributes) override;
    void endElement(const char* name) override;
    void characters(const librevenge::RVNGString& text) override { next_.characters(text); }

  private:
    void Empty(const char* name, const librevenge::RVNGPropertyList& attributes);

    OdfDocumentHandler& next_;
    std::set<std::string> faces_;  // the font faces declared so far
    bool inParagraphDefault_ = false;
};

}  // namespace convert
