// What the filter's reports mean, as the report decoder tells it to the
// consumers of a document (the census, the listener that writes it): one
// event each, with every rule of the reports already applied.
#pragma once

#include <cstdint>
#include <span>

#include "host/convert/running_regions.h"
#include "host/convert/text_formatting.h"

namespace convert {

// How the reading ended.
struct DocumentEnd {
    bool reported = false;  // the filter ended the document (ReportBreak code 2)
    bool inText = false;    // in a paragraph's text or a skipped group (VwStreamRead gave -1)
    // A note, or a running head or foot, open at the end: still open, or
    // closed by nothing but the document's end.
    bool noteOpen = false;
    bool regionOpen = false;
    // The body's last paragraph has text but no end: it was cut short.
    bool paragraphCut = false;
};

// Every event has a default that ignores it.
class DocumentEvents {
  public:
    virtual ~DocumentEvents() = default;
    // The reports that start a chunk (the attributes in force, the paragraph
    // format, the character height) are in: what holds right after the break
    // before it.
    virtual void ChunkStart() {}
    // The attributes in force, after a change (reported or not: an inline
    // region's end puts back those of before it).
    virtual void Attributes(const AttributeSet&) {}
    // The paragraph format in force, after a change.
    virtual void Format(const ParagraphFormat&) {}
    // Characters of the text, as the filter reports them (bytes of the
    // document's code page; tab, CR and LF included): a run of them that
    // nothing else came between.
    virtual void Text(std::span<const uint16_t>) {}
    virtual void SpecialChar(uint16_t) {}
    // A paragraph of the body or of a note ends.
    virtual void ParagraphEnd() {}
    // A note, anchored where it starts, and its end.
    virtual void NoteStart() {}
    virtual void NoteEnd() {}
    // The running head or foot, its paragraph's break included.
    virtual void RunningStart(RunningRegion) {}
    virtual void RunningEnd() {}
    // The last event; nothing follows it.
    virtual void Ended(const DocumentEnd&) {}
};

}  // namespace convert
