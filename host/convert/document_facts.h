// What the host learns of a document while the filter reads it: how it
// ended, what it holds, and the warnings that a damaged one earns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/convert/document_events.h"

namespace convert {

struct DocumentFacts {
    uint64_t size = 0;
    std::optional<int> version;  // the digit of the "*R" line that starts the file
    uint64_t paragraphs = 0;     // of the body, not those inside notes
    uint64_t notes = 0;          // regions that the text opens inline
    // How the reading ended: with the document's end among control lines
    // (clean), inside a paragraph's text or a skipped group (VwStreamRead
    // returned -1), or not at all within the reads allowed.
    bool documentEnded = false;
    bool endedInText = false;
    bool noteOpen = false;     // a note still open at the end, or closed by nothing but the end
    bool regionOpen = false;   // a running head's or foot's region still open at the end
    bool runningHead = false;  // the document has one
    bool runningFoot = false;
    // Written documents: characters that the code page leaves undefined,
    // written as U+FFFD, and the page's name.
    uint64_t undefinedCharacters = 0;
    std::string codePage;

    bool endedCleanly() const { return documentEnded && !endedInText && !noteOpen && !regionOpen; }
};

// One line each, without the file's name; none for a document that ended
// cleanly and whose every character has one in its code page.
std::vector<std::string> Warnings(const DocumentFacts& facts);

// Counts a document's events into facts.
class DocumentCensus final : public DocumentEvents {
  public:
    explicit DocumentCensus(DocumentFacts& facts) : facts_(facts) {}

    void ParagraphEnd() override;
    void NoteStart() override;
    void NoteEnd() override;
    void RunningStart(RunningRegion which) override;
    void RunningEnd() override;
    void Ended(const DocumentEnd& end) override;

  private:
    DocumentFacts& facts_;
    int regions_ = 0;  // notes and running texts open
};

}  // namespace convert
