/*
 * Turns each Result into its short English text from the message table.
 */
#include "link/Result.h"

#include "link/Messages.h"

namespace q318::link {

const char* Describe(Result r)
{
    switch (r) {
    case Result::Ok: return msg::kResultOk;
    case Result::CannotOpen: return msg::kResultCannotOpen;
    case Result::CannotSetUp: return msg::kResultCannotSetUp;
    case Result::NoReply: return msg::kResultNoReply;
    case Result::CorruptReply: return msg::kResultCorruptReply;
    case Result::Refused: return msg::kResultRefused;
    case Result::CalibrationMode: return msg::kResultCalibrationMode;
    case Result::UnexpectedReply: return msg::kResultUnexpectedReply;
    }
    // Reached only for a value outside the enumerators, which then reads as an unexpected reply.
    return msg::kResultUnexpectedReply;
}

}  // namespace q318::link
