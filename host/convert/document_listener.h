// A document's events turned into a balanced librevenge document: paragraphs
// and spans open when content comes and are closed before anything that
// cannot stand inside them, so the document is whole wherever the events
// stop. What the reports mean is the report decoder's; here is only how each
// event is written:
// - A paragraph takes the format in force when its first content arrives (a
//   character, tab, line break, special character or a note's reference). A
//   paragraph without content, a blank line, takes the format in force when
//   it began: right after the break that ended the paragraph before it.
// - A note is a footnote anchored where it starts; the running head and foot
//   go into the page's header and footer.
#pragma once

#include <librevenge/librevenge.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/convert/code_page.h"
#include "host/convert/document_events.h"
#include "host/convert/output_sink.h"
#include "host/convert/text_formatting.h"

namespace convert {

class DocumentListener final : public DocumentEvents {
  public:
    // document and codePage must outlive the listener.
    // direct: the document's own way in for text, where it has one.
    DocumentListener(librevenge::RVNGTextInterface& document, const CodePage& codePage,
                     DirectText* direct = nullptr);

    // Closes whatever is open and ends the document; events after it are
    // ignored. Ended calls it; call it once reading is over in any case.
    void Finish();
    bool finished() const { return finished_; }

    void ChunkStart() override;
    void Attributes(const AttributeSet& attributes) override;
    void Format(const ParagraphFormat& format) override;
    void Text(std::span<const uint16_t> codes) override;
    // One character, as Text.
    void Char(uint16_t code) { Text({&code, 1}); }
    // How many characters had no character in the code page (U+FFFD).
    uint64_t undefinedCharacters() const { return undefined_; }
    void SpecialChar(uint16_t code) override;
    void ParagraphEnd() override;
    void NoteStart() override;
    void NoteEnd() override;
    void RunningStart(RunningRegion which) override;
    void RunningEnd() override;
    void Ended(const DocumentEnd& end) override;

  private:
    // The calls to the document kept while a running head or foot is read:
    // they go into the page's header and footer, which open before the body
    // text. Held compactly: the format or attributes that a call's
    // properties are made from, the text of all calls in one string.
    class Writing {
      public:
        enum class Op : uint8_t {
            kOpenParagraph,
            kCloseParagraph,
            kOpenSpan,
            kCloseSpan,
            kText,
            kSpace,
            kTab,
            kLineBreak,
        };
        struct Call {
            Op op;
            uint32_t index = 0;  // kOpenParagraph: into formats; kText: into text
            uint32_t size = 0;   // kText: its length; kOpenSpan: the attributes' bits
        };
        void Add(Op op) { calls_.push_back({op}); }
        void AddParagraph(const ParagraphFormat& format);
        void AddSpan(const AttributeSet& attributes) {
            calls_.push_back({Op::kOpenSpan, 0, static_cast<uint32_t>(attributes.to_ulong())});
        }
        void AddText(std::string_view text);
        void Append(const Writing& other);
        bool empty() const { return calls_.empty(); }
        void clear() {
            calls_.clear();
            formats_.clear();
            text_.clear();
        }
        const std::vector<Call>& calls() const { return calls_; }
        const ParagraphFormat& format(const Call& call) const { return formats_[call.index]; }
        std::string_view text(const Call& call) const {
            return std::string_view(text_).substr(call.index, call.size);
        }

      private:
        std::vector<Call> calls_;
        std::vector<ParagraphFormat> formats_;  // each one once after another
        std::string text_;
    };
    using Op = Writing::Op;

    // Where text is going: the body, a note's own paragraphs, or a running
    // head or foot (kept in writing).
    struct Flow {
        Writing* writing = nullptr;  // null: straight to the document
        bool paragraphOpen = false;
        bool anyParagraph = false;
        bool spanOpen = false;
        AttributeSet spanAttributes;
        bool afterTextCharacter = false;  // a space here may go out as plain text
        bool afterCr = false;             // an LF here completes a CR LF line break
    };
    enum class RegionShape { kNote, kHead, kFoot };
    struct Region {
        RegionShape shape;
        Flow outerFlow;                    // the flow the region interrupted, resumed at its end
        std::unique_ptr<Writing> writing;  // a head's or foot's paragraphs
    };
    // The page's running head and foot, and whether they still have to be
    // given to the document.
    struct RunningText {
        Writing head;
        Writing foot;
        bool headPending = false;
        bool footPending = false;
        bool pageSpanUsed = false;  // body text has been written in the page span
    };

    bool Ready();  // opens the document; false once it is finished
    // A character that means more than its text: tab, CR, LF, and a space
    // that does not follow a text character.
    void PutLayout(uint16_t code);
    void AppendText(std::string_view utf8);
    void PutSpace();
    void PutTab();
    void PutLineBreak();
    void PutInline();  // paragraph and span in place, pending text out
    void FlushText();
    void OpenParagraph(const ParagraphFormat& format);
    void CloseSpan();
    void CloseParagraph();
    // A call to the document, or into the running text being read.
    void Write(Op op);
    void WriteParagraph(const ParagraphFormat& format);
    void WriteSpan(const AttributeSet& attributes);
    void WriteText(const std::string& text);
    void Replay(const Writing& writing);
    void WriteRunningText();
    void OpenNote();
    void OpenRunningText(RegionShape shape);
    void CloseRegion();
    bool NoteOpen() const;

    librevenge::RVNGTextInterface& document_;
    DirectText* const direct_;
    const bool properties_;  // the document reads them
    // The properties of each paragraph format, by its values, and of each
    // set of attributes: made once, not for every paragraph and span (at
    // most DirectText::kHeldFormats paragraph formats at a time).
    std::unordered_map<std::string, librevenge::RVNGPropertyList> paragraphProperties_;
    std::map<unsigned long, librevenge::RVNGPropertyList> spanProperties_;
    const CodePage& codePage_;
    uint64_t undefined_ = 0;
    bool started_ = false;
    bool finished_ = false;
    Flow flow_;
    std::string run_;  // text waiting for one insertText
    AttributeSet attributes_;
    ParagraphFormat format_;       // the format in force
    ParagraphFormat startFormat_;  // format_ when the paragraph to come began
    std::vector<Region> regions_;
    RunningText running_;
};

}  // namespace convert
