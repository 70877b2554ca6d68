// The document as plain text, written as it comes: a paragraph ends with a
// line end, a tab and a line break are themselves. The running head goes
// above the text, set apart by a blank line: one read before the text
// begins at the top, one read later where the text has got to. The running
// foot goes once at the end, after a blank line. A page span repeats the
// head or foot that it keeps from the one before; each different text is
// shown once. A note is "[1]" where it was made, its text after the body
// under a short rule, starting with its number in brackets. Only the notes
// and the foot wait for the end.
#pragma once

#include <librevenge/librevenge.h>

#include <string>
#include <vector>

#include "host/convert/output_sink.h"
#include "host/convert/quiet_text_interface.h"

namespace convert {

class TextGenerator final : public QuietTextInterface, public DirectText {
  public:
    explicit TextGenerator(OutputSink& sink) : out_(sink) {}

    // False when the sink failed.
    bool ok() const { return out_.ok(); }

    void InsertUtf8(std::string_view text) override { Put(text); }
    bool ReadsProperties() const override { return false; }
    void endDocument() override;
    void openHeader(const librevenge::RVNGPropertyList&) override { OpenPart(Part::kHead); }
    void closeHeader() override { ClosePart(Part::kHead); }
    void openFooter(const librevenge::RVNGPropertyList&) override { OpenPart(Part::kFoot); }
    void closeFooter() override { ClosePart(Part::kFoot); }
    void closeParagraph() override { Put("\n"); }
    void insertTab() override { Put("\t"); }
    void insertSpace() override { Put(" "); }
    void insertText(const librevenge::RVNGString& text) override {
        Put(std::string_view(text.cstr(), text.size()));
    }
    void insertLineBreak() override { Put("\n"); }
    void openFootnote(const librevenge::RVNGPropertyList&) override;
    void closeFootnote() override { ClosePart(Part::kNote); }
    void openEndnote(const librevenge::RVNGPropertyList& p) override { openFootnote(p); }
    void closeEndnote() override { closeFootnote(); }

  private:
    // A head, foot or note being written, held until it ends.
    struct Part {
        enum Kind { kHead, kFoot, kNote } kind;
        std::string text;
    };

    void Put(std::string_view text) {
        parts_.empty() ? out_.Write(text) : void(parts_.back().text += text);
    }
    void OpenPart(Part::Kind kind) { parts_.push_back({kind, {}}); }
    // Closes the part opened last when it is of that kind.
    void ClosePart(Part::Kind kind);

    BlockWriter out_;
    std::string lastHead_;  // the head shown last, written out already
    bool anyHead_ = false;
    std::vector<std::string> feet_;   // each different foot, in order
    std::vector<std::string> notes_;  // each note's text, in the order they end
    std::vector<Part> parts_;         // innermost last
};

}  // namespace convert
