#pragma once
#include "link/ConfigRecord.h"

namespace q318::document {

// Where a record's values came from: a configuration file, or a device's image.
enum class ReadFrom { File, Device };

// Rebuilds the members a file or an image does not carry by themselves: the device type from
// the flags, the measured variable from the input code (kept for a code without one), output
// 1's full scale on the KVT; from a device also the user's limits (the HX-40B and the KVT hold
// a fifth) and output 2's full scale. Load, Read Configuration, the zero/span read-back and
// every compare go through here, so a record means the same wherever it was read.
void CompleteRecord(link::ConfigRecord& record, ReadFrom from);

}  // namespace q318::document
