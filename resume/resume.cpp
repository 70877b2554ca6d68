// placeholder
#include "interface/filter_instance.h"
#include "interface/start_values.h"
#include "input/byte_reader.h"
namespace manuscript { void SetStartValues(FilterInstance*) {} }
MSF_EXPORT int16_t VwStreamRead(ByteReader* r, FilterInstance*) { if (!r) return -1; while (manuscript::NextByte(r) != manuscript::kEndOfData) {} return -1; }
MSF_EXPORT int16_t VwStreamTell(ByteReader*, FilterInstance*) { return 0; }
MSF_EXPORT int16_t VwStreamSeek(ByteReader*, FilterInstance*) { return 0; }
