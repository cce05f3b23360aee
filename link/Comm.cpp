/*
 * Drives one serial link. CComm holds the port made by its factory behind a mutex, and each
 * command builds a request frame and runs it through Exchange (write, wait, fixed-length read). It
 * then classifies the reply's first byte and received count with a ReplyRule and shows a message
 * through the prompter. Opening resolves a port name through the port table and replaces any port
 * already open. Service commands share SendService, which picks the rule and the texts by the
 * frame's first byte.
 */
#include "link/Comm.h"

#include <cstdio>

#include "link/Messages.h"
#include "link/PortTable.h"
#include "ui/Clock.h"
#include "ui/Format.h"
#include "ui/Prompter.h"

namespace q318::link {

// With no port table given, the global one is used.
CComm::CComm(ui::Prompter& prompter, ui::Clock& clock, SerialPortFactory factory, PortTable* ports)
    : prompter_(&prompter), clock_(&clock), factory_(std::move(factory)), ports_(ports ? ports : &PortTable::Global())
{
}

CComm::~CComm()
{
    ClosePort();
}

Result CComm::OpenPort(int port, int baud, int parity, int stopBits)
{
    return OpenPortName(ui::Format(msg::kComNameFormat, port), baud, parity, stopBits);
}

Result CComm::OpenPortName(const std::string& name, int baud, int parity, int stopBits)
{
    OpenResult result;
    {
        std::lock_guard lock(mutex_);
        if (port_)
            port_->Close();
        port_ = factory_();
        devicePath_ = ports_->Resolve(name);
        result = port_->Open(devicePath_, baud, parity, stopBits);
        // A port that failed to open is dropped, so IsOpen is false and Exchange sends nothing.
        if (result.status != Result::Ok)
            port_.reset();
    }
    // The boxes are shown after the lock is released, so other calls on this link never wait on
    // them. Any status other than Ok and CannotSetUp is reported as CannotOpen.
    switch (result.status) {
    case Result::Ok:
        return Result::Ok;
    case Result::CannotSetUp:
        prompter_->Show(ui::MessageBox{msg::kSetupFailed, ui::Icon::Stop, ui::Buttons::Ok, {}, result.reason});
        return Result::CannotSetUp;
    default:
        prompter_->Show(ui::MessageBox{msg::kOpenFailed, ui::Icon::None, ui::Buttons::Ok, {}, result.reason});
        return Result::CannotOpen;
    }
}

void CComm::ClosePort()
{
    std::lock_guard lock(mutex_);
    if (port_) {
        port_->Close();
        port_.reset();
    }
}

bool CComm::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return port_ && port_->IsOpen();
}

std::string CComm::DevicePath() const
{
    std::lock_guard lock(mutex_);
    return devicePath_;
}

// Write the request, wait the command's delay, read the fixed-length reply into a zeroed
// buffer. A missing or short reply simply leaves zeros. The lock keeps a second thread's
// exchange on the same link from interleaving with this one.
template <std::size_t R>
std::array<byte, R> CComm::Exchange(std::span<const byte> request, int delayMs, std::size_t* received)
{
    std::lock_guard lock(mutex_);
    std::array<byte, R> reply{};
    if (received)
        *received = 0;
    // With no open port the reply stays all zeros and received stays 0.
    if (!port_)
        return reply;
    // A reply that came too late for its own request must not pass for the answer to this one.
    port_->DiscardInput();
    port_->Write(request.data(), request.size());
    clock_->Sleep(delayMs);
    const std::size_t got = port_->Read(reply.data(), reply.size());
    if (received)
        *received = got;
    return reply;
}

Result CComm::ReadFirmwareVersion()
{
    const auto request = VersionRequest();
    std::size_t received = 0;
    const auto reply = Exchange<kVersionReplySize>(request, kVersionDelayMs, &received);
    const Result result = ClassifyReply(reply[0], received, kVersionRule);
    if (result == Result::Ok) {
        // Reply bytes 3 and 4 give the two parts of the version.
        prompter_->Message(ui::Format(msg::kVersionFormat, reply[3]) + ui::Format(msg::kVersionMinorFormat, reply[4]));
    } else if (result == Result::NoReply || result == Result::CorruptReply) {
        // A reply too short to hold the version is as good as none.
        prompter_->Message(msg::kVersionNoReply, ui::Icon::Stop);
    }
    // Any other result, such as Refused, shows no message.
    return result;
}

Result CComm::CheckConnection()
{
    const auto request = VersionRequest();
    std::size_t received = 0;
    const auto reply = Exchange<kVersionReplySize>(request, kVersionDelayMs, &received);
    const Result result = ClassifyReply(reply[0], received, kCheckRule);
    if (result == Result::NoReply)
        prompter_->Message(msg::kTransducerNoReply, ui::Icon::Stop);
    return result;
}

Result CComm::DownloadConfiguration(const DownloadFrame& frame)
{
    std::size_t received = 0;
    const auto reply = Exchange<kDownloadReplySize>(frame, kDownloadDelayMs, &received);
    const Result result = ClassifyReply(reply[0], received, kDownloadRule);
    if (result == Result::Ok)
        prompter_->Message(msg::kConfigured);
    else if (result == Result::Refused)
        prompter_->Message(msg::kDownloadCommError);
    else
        prompter_->Message(msg::kDownloadNoReply, ui::Icon::Stop);
    // Anything but Ok and Refused gets the no-reply message with the Stop icon.
    return result;
}

namespace {
// The boxes of a failed upload or probe; only the calibration text differs between them.
void ShowUploadFailure(ui::Prompter& prompter, Result result, const char* calibrationText)
{
    switch (result) {
    case Result::Refused:
    case Result::CorruptReply:
        prompter.Message(msg::kCommError);
        break;
    case Result::CalibrationMode:
        prompter.Message(calibrationText);
        break;
    default:
        prompter.Message(msg::kUploadNoReply, ui::Icon::Stop);
        break;
    }
}
}  // namespace

Result CComm::UploadConfiguration(std::vector<byte>& image, std::size_t capacity)
{
    const auto request = UploadRequest();
    // No received count is passed: ClassifyUploadReply judges the reply from its bytes and the
    // capacity alone.
    const auto reply = Exchange<kUploadReplySize>(request, kUploadDelayMs);
    const UploadVerdict verdict = ClassifyUploadReply(reply, capacity);
    if (verdict.result != Result::Ok) {
        ShowUploadFailure(*prompter_, verdict.result, msg::kUploadCalibration);
        return verdict.result;
    }
    // The caller's image is replaced only on success; on failure it keeps its contents.
    image.assign(verdict.image.begin(), verdict.image.end());
    return Result::Ok;
}

Result CComm::ProbeDeviceType(int& deviceType)
{
    const auto request = UploadRequest();
    const auto reply = Exchange<kUploadReplySize>(request, kUploadDelayMs);
    // The full reply size is passed as the capacity, and only the device type is taken from the
    // verdict.
    const UploadVerdict verdict = ClassifyUploadReply(reply, kUploadReplySize);
    if (verdict.result != Result::Ok) {
        ShowUploadFailure(*prompter_, verdict.result, msg::kProbeCalibration);
        return verdict.result;
    }
    deviceType = verdict.deviceType;
    return Result::Ok;
}

Result CComm::ServiceExchange(const ServiceFrame& frame, ReplyRule rule, const char* calibrationText,
                              const char* noReplyText, std::array<byte, kServiceReplySize>* replyOut)
{
    std::size_t received = 0;
    const auto reply = Exchange<kServiceReplySize>(frame, kServiceDelayMs, &received);
    // The raw reply is copied out before classification, so the caller gets it whatever the
    // result.
    if (replyOut)
        *replyOut = reply;
    const Result result = ClassifyReply(reply[0], received, rule);
    if (result == Result::Refused)
        prompter_->Message(msg::kCommError);
    else if (result == Result::CalibrationMode)
        prompter_->Message(calibrationText);
    else if (result != Result::Ok)
        prompter_->Message(noReplyText, ui::Icon::Stop);
    return result;
}

Result CComm::SimulateOutput(float value, int current, byte channel)
{
    return SendService(SimulateOutputFrame(value, current, channel));
}

Result CComm::EndSimulation()
{
    return SendService(EndSimulationFrame());
}

Result CComm::SetRelay(byte on)
{
    return SendService(SetRelayFrame(on));
}

Result CComm::AdjustSpanZero(int span, int zero, byte store, byte channel)
{
    return SendService(AdjustSpanZeroFrame(span, zero, store, channel));
}

Result CComm::SendService(const ServiceFrame& frame)
{
    // The frame's first byte picks the reply rule and the messages.
    switch (frame[0]) {
    case 'S':
        return ServiceExchange(frame, kSimulateRule, msg::kServiceCalibration, msg::kTransducerNoReply);
    case 's': {
        const Result result =
            ServiceExchange(frame, kEndSimulationRule, msg::kServiceCalibration, msg::kEndSimulationNoReply);
        // For any result other than Ok, Refused and CalibrationMode, a second message follows the
        // no-reply one.
        if (result != Result::Ok && result != Result::Refused && result != Result::CalibrationMode)
            prompter_->Message(msg::kStillSimulating);
        return result;
    }
    case 'L':
        return ServiceExchange(frame, kRelayRule, msg::kServiceCalibration, msg::kTransducerNoReply);
    case 'G': {
        std::array<byte, kServiceReplySize> reply{};
        const Result result =
            ServiceExchange(frame, kAdjustRule, msg::kAdjustCalibration, msg::kTransducerNoReply, &reply);
        if (result == Result::Ok) {
            // Read back only on Ok: bytes 1-2 and 3-4 as 16-bit values through GetInt16. On any
            // other result SpanReadback and ZeroReadback keep their previous values.
            SpanReadback = GetInt16(&reply[1]);
            ZeroReadback = GetInt16(&reply[3]);
        }
        return result;
    }
    // No exchange takes place, so the port is left untouched.
    default:
        // Not a service frame: nothing goes to the device.
        return Result::UnexpectedReply;
    }
}

}  // namespace q318::link
