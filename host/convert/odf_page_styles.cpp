#include "host/convert/odf_page_styles.h"

#include <cstring>

#include "host/convert/page_settings.h"

namespace convert {
namespace {

bool Is(const char* name, const char* wanted) {
    return std::strcmp(name, wanted) == 0;
}

std::string AttributeOf(const librevenge::RVNGPropertyList& attributes, const char* key) {
    const librevenge::RVNGProperty* value = attributes[key];
    return value ? value->getStr().cstr() : "";
}

librevenge::RVNGPropertyList FaceDeclaration(const std::string& name) {
    librevenge::RVNGPropertyList face;
    face.insert("style:name", name.c_str());
    face.insert("svg:font-family", name.c_str());
    return face;
}

// The pitch and generic family of the faces the page uses.
void DescribeFace(librevenge::RVNGPropertyList& face) {
    const std::string name = AttributeOf(face, "style:name");
    if (name == kFixedPitchFace) {
        face.insert("style:font-family-generic", "modern");
        face.insert("style:font-pitch", "fixed");
    } else if (name == kSerifFace) {
        face.insert("style:font-family-generic", "roman");
        face.insert("style:font-pitch", "variable");
    }
}

}  // namespace

void OdfPageStyles::startElement(const char* name, const librevenge::RVNGPropertyList& attributes) {
    if (Is(name, "style:font-face")) {
        librevenge::RVNGPropertyList face(attributes);
        DescribeFace(face);
        faces_.insert(AttributeOf(face, "style:name"));
        return next_.startElement(name, face);
    }
    if (Is(name, "style:default-style")) {
        inParagraphDefault_ = AttributeOf(attributes, "style:family") == "paragraph";
    }
    next_.startElement(name, attributes);
}

void OdfPageStyles::endElement(const char* name) {
    if (Is(name, "office:font-face-decls") && faces_.count(kSerifFace) == 0) {
        librevenge::RVNGPropertyList face = FaceDeclaration(kSerifFace);
        DescribeFace(face);
        Empty("style:font-face", face);
        faces_.insert(kSerifFace);
    }
    if (Is(name, "style:default-style") && inParagraphDefault_) {
        librevenge::RVNGPropertyList text;
        text.insert("style:font-name", kSerifFace);
        text.insert("fo:font-size", kBodyPoints, librevenge::RVNG_POINT);
        Empty("style:text-properties", text);
        inParagraphDefault_ = false;
    }
    next_.endElement(name);
    // A page layout's header and footer styles follow its properties; they
    // set the head and foot apart and take effect wherever a page has them.
    if (Is(name, "style:page-layout-properties")) {
        for (const bool head : {true, false}) {
            next_.startElement(head ? "style:header-style" : "style:footer-style", {});
            librevenge::RVNGPropertyList spacing;
            spacing.insert("fo:min-height", 0.0, librevenge::RVNG_INCH);
            spacing.insert(head ? "fo:margin-bottom" : "fo:margin-top", kRunningTextGap,
                           librevenge::RVNG_INCH);
            Empty("style:header-footer-properties", spacing);
            next_.endElement(head ? "style:header-style" : "style:footer-style");
        }
    }
}

void OdfPageStyles::Empty(const char* name, const librevenge::RVNGPropertyList& attributes) {
    next_.startElement(name, attributes);
    next_.endElement(name);
}

}  // namespace convert
