#include "document/Completion.h"

namespace q318::document {

void CompleteRecord(link::ConfigRecord& r, ReadFrom from)
{
    r.DeviceType = link::DeviceTypeFromFlags(r.Out2Flags);
    if (const int mv = link::MeasuredVariableForInputCode(link::InputCode(r)); mv >= 0)
        r.MeasuredVariable = mv;
    if (from == ReadFrom::Device) {
        if (r.DeviceType == link::kHx40b || r.DeviceType == link::kKvt) {
            r.InputLow *= 5;
            r.InputHigh *= 5;
        }
        r.Out2Type = link::Out2Current(r) ? 20 : 15;
    }
    // Without this a KVT's voltage output 1 would be written with the current full scale.
    if (r.DeviceType == link::kKvt)
        r.Out1Type = link::Out1Current(r) ? 20 : 15;
}

}  // namespace q318::document
