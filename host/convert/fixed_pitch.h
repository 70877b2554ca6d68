// Which paragraphs were laid out for a fixed-pitch screen, and so print in a
// fixed-pitch face: the rule in one place for every output.
#pragma once

#include <string_view>

namespace convert {

// A paragraph's text (UTF-8, its notes' text apart; a line break as LF)
// was laid out for a fixed-pitch screen when it holds a box-drawing or
// block character (U+2500 to U+259F, the CP437 line and shade glyphs), or
// three or more spaces in a row between two other characters of one line
// (columns lined up with spaces). Indenting spaces at a line's start, two
// spaces after a full stop and spaces before a tab do not count.
bool LaidOutForFixedPitch(std::string_view text);

// The same rule over a paragraph's text given in pieces, each whole UTF-8.
class FixedPitchScan {
  public:
    void Feed(std::string_view text);
    bool found() const { return found_; }

  private:
    size_t spaces_ = 0;
    bool wordBefore_ = false;  // a character other than a blank earlier on the line
    bool found_ = false;
};

}  // namespace convert
