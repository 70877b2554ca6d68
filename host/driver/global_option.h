// The host's option store, which the filter asks through UTGetGlobalOption
// (declared in manuscript_filter.h). The setting is process-wide: every
// document read in any thread sees the same one.
#pragma once

#include <cstdint>
#include <optional>

namespace driver {

inline constexpr int32_t kBufferSizeOption = 112;

// What option 112 answers: the reader's buffer size in kB, or no value, which
// makes the option call fail (the filter then takes 2 kB).
void SetBufferKbOption(std::optional<uint32_t> kilobytes);
std::optional<uint32_t> BufferKbOption();

}  // namespace driver
