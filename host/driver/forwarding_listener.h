// A routine listener that passes every report on to the next one, unchanged:
// the base of the decorators, which override only the reports they look at
// and call the base to pass them on.
#pragma once

#include "host/driver/routine_listener.h"

namespace driver {

class ForwardingListener : public RoutineListener {
  public:
    // next may be null: the reports then stop here and breaks are answered 0.
    explicit ForwardingListener(RoutineListener* next) : next_(next) {}

    void Char(uint16_t code) override {
        if (next_) next_->Char(code);
    }
    void SpecialChar(uint16_t code) override {
        if (next_) next_->SpecialChar(code);
    }
    void CharHeight(uint16_t height) override {
        if (next_) next_->CharHeight(height);
    }
    void TabStop(const TabStopRecord& tab) override {
        if (next_) next_->TabStop(tab);
    }
    int16_t Break(uint16_t code, uint16_t second) override {
        return next_ ? next_->Break(code, second) : 0;
    }
    void SectionStart(int32_t a, int32_t b, int32_t c) override {
        if (next_) next_->SectionStart(a, b, c);
    }
    void LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) override {
        if (next_) next_->LineSpacing(a, spacing, c, d);
    }
    void RegionStart(uint32_t kind, int32_t offset, int32_t c) override {
        if (next_) next_->RegionStart(kind, offset, c);
    }
    void RegionEnd(uint32_t kind, int32_t b) override {
        if (next_) next_->RegionEnd(kind, b);
    }
    void Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) override {
        if (next_) next_->Property(kind, v1, v2, v3);
    }

  private:
    RoutineListener* next_;
};

}  // namespace driver
