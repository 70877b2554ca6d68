#include "host/convert/document_facts.h"

namespace convert {

std::vector<std::string> Warnings(const DocumentFacts& facts) {
    std::vector<std::string> warnings;
    if (facts.endedInText) warnings.push_back("the document ends inside a paragraph (cut short?)");
    if (facts.noteOpen) warnings.push_back("the document ends with a note still open");
    if (facts.regionOpen) warnings.push_back("the document ends inside a running head or foot");
    if (!facts.documentEnded)
        warnings.push_back("the filter did not end the document; the rest of it is missing");
    if (facts.undefinedCharacters > 0)
        warnings.push_back(std::to_string(facts.undefinedCharacters) +
                           (facts.undefinedCharacters == 1 ? " byte has" : " bytes have") +
                           " no character in code page " + facts.codePage + " (written as U+FFFD)");
    return warnings;
}

void DocumentCensus::ParagraphEnd() {
    if (regions_ == 0) ++facts_.paragraphs;
}

void DocumentCensus::NoteStart() {
    ++facts_.notes;
    ++regions_;
}

void DocumentCensus::NoteEnd() {
    if (regions_ > 0) --regions_;
}

void DocumentCensus::RunningStart(RunningRegion which) {
    facts_.runningHead |= which == RunningRegion::kHead;
    facts_.runningFoot |= which == RunningRegion::kFoot;
    ++regions_;
}

void DocumentCensus::RunningEnd() {
    NoteEnd();
}

void DocumentCensus::Ended(const DocumentEnd& end) {
    facts_.documentEnded = end.reported;
    facts_.endedInText = end.inText;
    facts_.noteOpen = end.noteOpen;
    facts_.regionOpen = end.regionOpen;
    // A paragraph cut short is still one, its note open or not.
    if (end.paragraphCut) ++facts_.paragraphs;
}

}  // namespace convert
