// The definition parsers called over a harness's reader as the chunk loop
// calls them: the reader's place taken as a cursor and handed back after.
#pragma once

#include <cstdint>

#include "definitions/control_parser.h"
#include "filter_harness.h"

namespace definitions_test {

// The cursor of one call; it goes back to the reader at the end of the full
// expression: Parse(HeldCursor(h), h.inst).
class HeldCursor {
  public:
    explicit HeldCursor(harness::Harness& h) : cursor_(manuscript::TakeCursor(h.reader)) {}
    ~HeldCursor() { manuscript::HandBack(cursor_); }
    HeldCursor(const HeldCursor&) = delete;
    HeldCursor& operator=(const HeldCursor&) = delete;
    operator manuscript::ReaderCursor&() { return cursor_; }

  private:
    manuscript::ReaderCursor cursor_;
};

inline manuscript::LinesResult ParseLines(harness::Harness& h) {
    return manuscript::ParseControlLines(HeldCursor(h), h.inst);
}

// 1 while the document goes on, -1 at its end.
inline int16_t ReadLines(harness::Harness& h) {
    return ParseLines(h).end == manuscript::LinesEnd::kDocumentEnd ? -1 : 1;
}

}  // namespace definitions_test
