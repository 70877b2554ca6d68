// Scripts of routine calls played through a report decoder, as the filter's
// reports reach the census and the listener.
#pragma once

#include <vector>

#include "host/convert/report_decoder.h"
#include "routine_script.h"

namespace convert_test {

// Plays script into a decoder over consumers, as one chunk, then finishes
// with lastResult as the last VwStreamRead result.
inline void PlayDecoded(const Script& script, std::vector<convert::DocumentEvents*> consumers,
                        convert::RunningRegionOf runningRegionOf = {}, int16_t lastResult = 0) {
    convert::ReportDecoder decoder(std::move(consumers), true, std::move(runningRegionOf));
    decoder.BeginChunk();
    script.PlayInto(decoder);
    decoder.Finish(lastResult);
}

}  // namespace convert_test
