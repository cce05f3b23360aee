#include "link/Comm.h"

#include <cstdio>

#include "link/Messages.h"
#include "link/PortTable.h"
#include "ui/Clock.h"
#include "ui/Prompter.h"

namespace q318::link {

namespace {
bool NoReply(byte b)
{
    return b == 0 || b == 0x20;
}
}  // namespace

CComm::CComm(ui::Prompter& prompter, ui::Clock& clock, SerialPortFactory factory, PortTable* ports)
    : prompter_(&prompter), clock_(&clock), factory_(std::move(factory)), ports_(ports ? ports : &PortTable::Global())
{
}

CComm::~CComm()
{
    ClosePort();
}

int CComm::OpenPort(int port, int baud, int parity, int stopBits)
{
    char name[16];
    std::snprintf(name, sizeof name, "COM%1d", port);
    return OpenPortName(name, baud, parity, stopBits);
}

int CComm::OpenPortName(const std::string& name, int baud, int parity, int stopBits)
{
    OpenResult result;
    {
        std::lock_guard lock(mutex_);
        if (port_)
            port_->Close();
        port_ = factory_();
        devicePath_ = ports_->Resolve(name);
        result = port_->Open(devicePath_, baud, parity, stopBits);
        if (result.status != OpenStatus::Ok)
            port_.reset();
    }
    switch (result.status) {
    case OpenStatus::Ok:
        return 0;
    case OpenStatus::CannotOpen:
        prompter_->Show(ui::MessageBox{msg::kOpenFailed, ui::Icon::None, ui::Buttons::Ok, {}, result.reason});
        return -1;
    case OpenStatus::CannotSetUp:
        prompter_->Show(ui::MessageBox{msg::kSetupFailed, ui::Icon::Stop, ui::Buttons::Ok, {}, result.reason});
        return -2;
    }
    return -1;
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

namespace {
// The version and the span/zero read-back are carried in reply bytes 1..4; a reply that
// stops before them would pass zeros off as the device's values, so it counts as no answer.
constexpr std::size_t kValueReplyBytes = 5;

byte LeadOfValueReply(byte lead, std::size_t received)
{
    return received < kValueReplyBytes ? 0 : lead;
}
}  // namespace

bool CComm::ReadFirmwareVersion()
{
    const auto request = VersionRequest();
    std::size_t received = 0;
    const auto reply = Exchange<kVersionReplySize>(request, kVersionDelayMs, &received);
    const byte lead = reply[0] == 'R' ? LeadOfValueReply(reply[0], received) : reply[0];
    lastOk_ = lead == 'R';
    if (lastOk_) {
        char major[64];
        char minor[16];
        std::snprintf(major, sizeof major, msg::kVersionFormat, reply[3]);
        std::snprintf(minor, sizeof minor, "%d", reply[4]);
        prompter_->Message(std::string(major) + minor);
    } else if (NoReply(lead)) {
        prompter_->Message(msg::kVersionNoReply, ui::Icon::Stop);
    }
    return lastOk_;
}

int CComm::CheckConnection()
{
    const auto request = VersionRequest();
    const auto reply = Exchange<kVersionReplySize>(request, kVersionDelayMs);
    lastOk_ = reply[0] == 'R';
    if (lastOk_)
        return 1;
    if (NoReply(reply[0])) {
        prompter_->Message(msg::kTransducerNoReply, ui::Icon::Stop);
        return 0;
    }
    return reply[0];
}

bool CComm::DownloadConfiguration(const ConfigRecord& snapshot)
{
    std::optional<int> sensorMaxTemp;
    const DownloadFrame frame = BuildDownloadFrame(snapshot, DeviceType, CharacteristicTable, &sensorMaxTemp);
    if (sensorMaxTemp)
        SensorMaxTemp = *sensorMaxTemp;
    const auto reply = Exchange<kDownloadReplySize>(frame, kDownloadDelayMs);
    lastOk_ = reply[0] == 'D';
    if (lastOk_)
        prompter_->Message(msg::kConfigured);
    else if (reply[0] == 'F')
        prompter_->Message(msg::kDownloadCommError);
    else
        prompter_->Message(msg::kDownloadNoReply, ui::Icon::Stop);
    return lastOk_;
}

bool CComm::UploadConfiguration(byte* image, std::size_t capacity)
{
    const auto request = UploadRequest();
    const auto reply = Exchange<kUploadReplySize>(request, kUploadDelayMs);
    lastOk_ = false;
    if (reply[0] == 'F') {
        prompter_->Message(msg::kCommError);
        return false;
    }
    if (reply[0] == 'e') {
        prompter_->Message(msg::kUploadCalibration);
        return false;
    }
    if (reply[0] != 'r') {
        prompter_->Message(msg::kUploadNoReply, ui::Icon::Stop);
        return false;
    }
    const auto checked = CheckUploadReply(std::span<const byte, kUploadReplySize>(reply), capacity);
    if (!checked) {
        prompter_->Message(msg::kCommError);
        return false;
    }
    std::copy(checked->begin(), checked->end(), image);
    link::DecodeConfiguration(*checked, *this);
    lastOk_ = true;
    return true;
}

int CComm::ProbeDeviceType()
{
    const auto request = UploadRequest();
    const auto reply = Exchange<kUploadReplySize>(request, kUploadDelayMs);
    lastOk_ = false;
    if (reply[0] == 'F') {
        prompter_->Message(msg::kCommError);
        return 0;
    }
    if (reply[0] == 'e') {
        prompter_->Message(msg::kProbeCalibration);
        return 0;
    }
    if (reply[0] != 'r') {
        prompter_->Message(msg::kUploadNoReply, ui::Icon::Stop);
        return 0;
    }
    if (!CheckUploadReply(std::span<const byte, kUploadReplySize>(reply), kUploadReplySize)) {
        prompter_->Message(msg::kCommError);
        return 0;
    }
    lastOk_ = true;
    return reply[43] == 0xFF ? kQ318 : kKvt;
}

int CComm::StandardServiceReply(byte reply, byte success, const char* calibrationText, const char* noReplyText)
{
    lastOk_ = reply == success;
    if (lastOk_)
        return 1;
    if (reply == 'F')
        prompter_->Message(msg::kCommError);
    else if (reply == 'i')
        prompter_->Message(calibrationText);
    else
        prompter_->Message(noReplyText, ui::Icon::Stop);
    return 0;
}

bool CComm::SimulateOutput(float value, int current, byte channel)
{
    const auto frame = SimulateOutputFrame(value, current, channel);
    const auto reply = Exchange<kServiceReplySize>(frame, kServiceDelayMs);
    return StandardServiceReply(reply[0], 'S', msg::kServiceCalibration, msg::kTransducerNoReply);
}

bool CComm::EndSimulation()
{
    const auto frame = EndSimulationFrame();
    const auto reply = Exchange<kServiceReplySize>(frame, kServiceDelayMs);
    const bool ok = StandardServiceReply(reply[0], 's', msg::kServiceCalibration, msg::kEndSimulationNoReply);
    if (!ok && reply[0] != 'F' && reply[0] != 'i')
        prompter_->Message(msg::kStillSimulating);
    return ok;
}

bool CComm::SetRelay(byte on)
{
    const auto frame = SetRelayFrame(on);
    const auto reply = Exchange<kServiceReplySize>(frame, kServiceDelayMs);
    return StandardServiceReply(reply[0], 'l', msg::kServiceCalibration, msg::kTransducerNoReply);
}

int CComm::AdjustSpanZero(int span, int zero, byte store, byte channel)
{
    const auto frame = AdjustSpanZeroFrame(span, zero, store, channel);
    std::size_t received = 0;
    const auto reply = Exchange<kServiceReplySize>(frame, kServiceDelayMs, &received);
    const byte lead = reply[0] == 'g' ? LeadOfValueReply(reply[0], received) : reply[0];
    if (lead == 'g') {
        SpanReadback = GetInt16(&reply[1]);
        ZeroReadback = GetInt16(&reply[3]);
    }
    StandardServiceReply(lead, 'g', msg::kAdjustCalibration, msg::kTransducerNoReply);
    return 0;
}

}  // namespace q318::link
