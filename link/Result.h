#pragma once

namespace q318::link {

// What became of opening the port or of one exchange with the transducer. The set is
// closed: every operation of CComm returns one of these, and by the time it returns it has
// shown the person the box (if any) that the outcome calls for.
enum class Result {
    // The port is ready, or the device acknowledged with the command's own reply letter and
    // the reply carried everything the command reads from it.
    Ok,
    // The port could not be opened: no such device, in use by another program, or the user
    // lacks the permission.
    CannotOpen,
    // The port opened but refused the serial settings; it has been closed again.
    CannotSetUp,
    // Nothing usable came back: no reply within the read time-out, or a first byte of 0 or
    // blank (0x20).
    NoReply,
    // The acknowledgement letter came, but the reply is not whole: a wrong CRC, a length that
    // does not fit the buffer, or bytes missing where the command reads its values.
    CorruptReply,
    // The device rejected the request (reply letter 'F').
    Refused,
    // The device is in calibration mode ('e' to the 'R' requests, 'i' to service commands).
    CalibrationMode,
    // Some other first byte: noise on the line, or a letter this command does not know.
    // Something is connected, but it did not do what was asked.
    UnexpectedReply,
};

constexpr bool Succeeded(Result r)
{
    return r == Result::Ok;
}

// Whether anything answered at all (the connection check's "a device is present").
constexpr bool DeviceAnswered(Result r)
{
    return r == Result::Ok || r == Result::CorruptReply || r == Result::Refused || r == Result::CalibrationMode ||
           r == Result::UnexpectedReply;
}

// A short English description, for logs and the command-line tool; never a message box text.
const char* Describe(Result r);

}  // namespace q318::link
