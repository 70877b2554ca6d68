#include "host/convert/text_generator.h"

#include <utility>

namespace convert {
namespace {

constexpr std::string_view kNoteRule = "----------";

}  // namespace

void TextGenerator::openFootnote(const librevenge::RVNGPropertyList&) {
    size_t open = 0;
    for (const Part& part : parts_) open += part.kind == Part::kNote;
    Put("[" + std::to_string(notes_.size() + 1 + open) + "]");
    OpenPart(Part::kNote);
}

void TextGenerator::ClosePart(Part::Kind kind) {
    if (parts_.empty() || parts_.back().kind != kind) return;
    std::string text = std::move(parts_.back().text);
    parts_.pop_back();
    switch (kind) {
        case Part::kNote:
            notes_.push_back(std::move(text));
            return;
        case Part::kHead:
            if (text.empty() || (anyHead_ && lastHead_ == text)) return;
            out_.Write(text);
            out_.Write("\n");
            lastHead_ = std::move(text);
            anyHead_ = true;
            return;
        case Part::kFoot:
            if (!text.empty() && (feet_.empty() || feet_.back() != text))
                feet_.push_back(std::move(text));
            return;
    }
}

void TextGenerator::endDocument() {
    if (!notes_.empty()) {
        out_.Write("\n");
        out_.Write(kNoteRule);
        out_.Write("\n");
        for (size_t i = 0; i < notes_.size(); ++i) {
            out_.Write("[" + std::to_string(i + 1) + "] ");
            out_.Write(notes_[i]);
            if (notes_[i].empty() || notes_[i].back() != '\n') out_.Write("\n");
        }
    }
    for (const std::string& foot : feet_) {
        out_.Write("\n");
        out_.Write(foot);
    }
    out_.Flush();
}

}  // namespace convert
