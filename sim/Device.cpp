/*
 * Implements the simulated device. Feed gathers bytes in pending_, and ExpectedLength decides from
 * the lead byte (for 'R', also the second byte) when a request is complete. Each complete request
 * goes through Handle, which wraps Answer, the healthy reply, in the configured fault. Answer is
 * where state changes: a valid 'D' replaces frame_ and stored_, and service commands change the
 * forced outputs, the relay and the corrections. An upload always rebuilds its image from frame_
 * through ImageFromFrame, so it reflects the last accepted 'D', or the factory record before any.
 */
#include "sim/Device.h"

#include <algorithm>
#include <climits>

namespace q318::sim {

namespace {

using link::ConfigRecord;
using link::DownloadFrame;

// Marks a lead that cannot start a request; ExpectedLength keeps 0 for "not known yet", so the two
// must stay distinct.
constexpr std::size_t kUnknown = SIZE_MAX;

struct FaultEntry {
    Fault fault;
    const char* name;
};
// ParseFault and FaultName both search this table, but FaultNames spells the names out separately,
// so any new entry must be added there too.
constexpr FaultEntry kFaults[] = {
    {Fault::None, "none"},         {Fault::Silent, "silent"}, {Fault::Fail, "fail"},
    {Fault::Calibration, "calibration"}, {Fault::BadCrc, "badcrc"}, {Fault::Short, "short"},
    {Fault::Garbage, "garbage"},   {Fault::Slow, "slow"},
    {Fault::Forgetful, "forgetful"},
};

// These are the request letters that share kServiceFrameSize and carry their CRC at byte 9; Handle
// also uses them to choose 'i' rather than 'e' under Fault::Calibration.
bool IsServiceLetter(byte b)
{
    return b == 'S' || b == 's' || b == 'L' || b == 'G';
}

bool CrcAt(const std::vector<byte>& f, std::size_t n)
{
    // Checking n against the size first makes an out-of-range CRC position count as a mismatch
    // instead of a read past the end.
    return n < f.size() && link::Crc8Of(std::span(f).first(n)) == f[n];
}

// Gives the length of a reply that a fault or a rejection makes up. The upload is not covered here
// because its 'R' lead needs byte 1 to tell it apart, and Handle decides that first.
std::size_t ReplyLength(byte letter)
{
    switch (letter) {
    case 'D': return link::kDownloadReplySize;
    case 'R': return link::kVersionReplySize;  // the upload's length is decided by its byte 1
    default: return link::kServiceReplySize;
    }
}

}  // namespace

std::optional<Fault> ParseFault(std::string_view name)
{
    // The match is exact and case-sensitive, so "Slow" yields nullopt.
    for (const auto& f : kFaults)
        if (name == f.name)
            return f.fault;
    return std::nullopt;
}

const char* FaultName(Fault fault)
{
    for (const auto& f : kFaults)
        if (f.fault == fault)
            return f.name;
    // Reached only for a Fault value that is missing from kFaults.
    return "?";
}

const char* FaultNames()
{
    return "none|silent|fail|calibration|badcrc|short|garbage|slow|forgetful";
}

Device::Device(DeviceOptions options) : options_(options)
{
    // The upload reply puts the image at byte 3 and the CRC at index size + 3. Capping size at
    // kUploadReplySize - 4 keeps that CRC inside the reply. Copying FactoryRecord into frame_ lets
    // an upload before any 'D' answer with the factory configuration, while stored_ stays empty.
    options_.imageSize = std::clamp<std::size_t>(options_.imageSize, link::kImageMinSize, link::kUploadReplySize - 4);
    const ConfigRecord r = FactoryRecord(options_.model);
    frame_ = link::DownloadFrameFor(r);
}

ConfigRecord Device::FactoryRecord(Model model)
{
    ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    if (model == Model::Kvt) {
        r.DeviceType = link::kKvt;
        // Both outputs current, 4..20 mA; taps 1..25.
        r.Out2Flags = static_cast<byte>(link::out2_flags::kOut2Current.Mask() | link::out2_flags::kOut1Current.Mask());
        r.Out2Min = 4.0f;
        r.Out1Min = 4.0f;
        r.Out1Max = 20.0f;
        r.Out1Type = 20;
        r.MaxTap = 25 + link::max_tap::kLowestTapOneOffset;
        r.MinTapIsOne = 1;
    }
    return r;
}

// Every image byte is a fixed copy of a frame byte, apart from the tap byte and the split
// hundredths pair. A size below kImageMinSize is raised to it, and bytes from 41 up stay zero.
std::vector<byte> Device::ImageFromFrame(const DownloadFrame& f, Model model, std::size_t size)
{
    std::vector<byte> im(std::max(size, link::kImageMinSize), 0);
    auto copy2 = [&](std::size_t to, std::size_t from) {
        im[to] = f[from];
        im[to + 1] = f[from + 1];
    };
    copy2(0, 11);
    copy2(2, 9);
    copy2(4, 13);
    copy2(6, 15);
    copy2(8, 17);
    // Frame bytes 19-20 hold hf + 256 * lf as one 16-bit value, so a negative upper
    // hundredth borrows from the lower one; the device takes the pair apart again.
    const int pair = link::GetInt16(&f[19]);
    const auto hf = static_cast<std::int8_t>(pair & 0xFF);
    im[10] = static_cast<byte>(hf);
    // Example: hf = -1 and lf = 3 give pair 767 (0x02FF); the low byte 0xFF gives hf = -1, and
    // (767 + 1) >> 8 gives 3 again.
    im[11] = static_cast<byte>(((pair - hf) >> 8) & 0xFF);
    copy2(12, 22);
    copy2(14, 25);
    copy2(16, 27);
    copy2(18, 29);
    copy2(20, 31);
    copy2(22, 34);
    im[24] = f[21];
    im[25] = f[24];
    im[26] = f[33];
    im[27] = f[7];
    im[28] = f[8];
    im[29] = f[86];
    copy2(30, 87);
    copy2(32, 94);
    copy2(34, 96);
    copy2(36, 98);
    copy2(38, 100);
    // Only a Kvt stores its tap (frame byte 93); a Q318 reports 0xFF.
    im[40] = model == Model::Kvt ? f[93] : 0xFF;
    return im;
}

std::vector<byte> Device::Image() const
{
    return ImageFromFrame(frame_, options_.model, options_.imageSize);
}

int Device::ChannelIndex(int channel)
{
    // Channel 2 maps to index 1; every other value, including 1, 0 or out-of-range numbers, maps
    // to index 0.
    return (channel == 2) ? 1 : 0;
}

SimulatedOutput Device::Output(int channel) const
{
    return outputs_[ChannelIndex(channel)];
}

Correction Device::Live(int channel) const
{
    return live_[ChannelIndex(channel)];
}

Correction Device::Stored(int channel) const
{
    return storedCorr_[ChannelIndex(channel)];
}

std::size_t Device::ExpectedLength() const
{
    if (pending_.empty())
        return 0;
    const byte lead = pending_[0];
    if (lead == 'D')
        return link::kDownloadFrameSize;
    if (IsServiceLetter(lead))
        return link::kServiceFrameSize;
    // A lead other than 'D', 'R' or a service letter can never begin a request.
    if (lead != 'R')
        return kUnknown;
    // An 'R' needs its second byte before its length is known: 7 means a version request, 4 an
    // upload request, anything else is not a request.
    if (pending_.size() < 2)
        return 0;
    if (pending_[1] == 7)
        return link::kVersionRequestSize;
    if (pending_[1] == 4)
        return link::kUploadRequestSize;
    return kUnknown;
}

void Device::DropPartial()
{
    // Counted so that BytesDropped also covers requests abandoned midway, not only bytes dropped
    // while resyncing.
    dropped_ += pending_.size();
    pending_.clear();
}

std::vector<Exchange> Device::Feed(std::span<const byte> bytes)
{
    std::vector<Exchange> out;
    for (byte b : bytes) {
        pending_.push_back(b);
        // Resync: a byte that cannot start a request is dropped, and so is the lead of
        // an 'R' whose length byte is unknown; what follows may be a real request.
        for (;;) {
            // Dropped bytes are re-checked one by one. For example, 0x00 'D' drops the 0x00 and
            // then waits for the full 'D' frame, while 'R' 9 drops the 'R' and then the 9. A stray
            // 'D' always takes the next kDownloadFrameSize - 1 bytes as its frame.
            const std::size_t want = ExpectedLength();
            if (want == kUnknown) {
                pending_.erase(pending_.begin());
                ++dropped_;
                continue;
            }
            if (want != 0 && pending_.size() == want) {
                std::vector<byte> request;
                // Swapping leaves pending_ empty, so the next byte starts a fresh request; at most
                // one request completes per byte fed.
                request.swap(pending_);
                out.push_back(Handle(std::move(request)));
            }
            break;
        }
    }
    return out;
}

// Silent, Fail and Calibration never reach Answer, so under them the device state stays as it is.
// BadCrc, Short, Garbage and Slow do call Answer and change state like a healthy device, and
// Forgetful is handled inside Answer.
Exchange Device::Handle(std::vector<byte> request)
{
    ++requests_;
    Exchange ex;
    const byte lead = request[0];
    const bool upload = lead == 'R' && request[1] == 4;
    const std::size_t length = upload ? link::kUploadReplySize : ReplyLength(lead);
    const Fault fault = options_.fault;

    switch (fault) {
    case Fault::Silent:
        break;
    case Fault::Fail:
        ex.reply.assign(length, 0);
        ex.reply[0] = 'F';
        break;
    case Fault::Calibration:
        ex.reply.assign(length, 0);
        ex.reply[0] = IsServiceLetter(lead) ? 'i' : 'e';
        break;
    default:
        ex.reply = Answer(request);
        break;
    }

    // Empty replies and 'F' rejections skip this stage, so a request with a bad CRC gets an
    // ordinary, undelayed 'F' even under the Slow or Garbage faults.
    if (!ex.reply.empty() && ex.reply[0] != 'F') {
        switch (fault) {
        case Fault::BadCrc:
            if (upload && ex.reply[0] == 'r')
                ex.reply[ex.reply[1]] ^= 0xFF;
            break;
        case Fault::Short: {
            // Example: an upload with N = 44 has 45 meaningful bytes and is cut to 22. Other
            // replies are halved by their full length, and at least one byte always remains.
            const std::size_t meaningful = (upload && ex.reply[0] == 'r') ? ex.reply[1] + 1u : ex.reply.size();
            ex.reply.resize(std::max<std::size_t>(1, meaningful / 2));
            break;
        }
        case Fault::Garbage:
            for (auto& b : ex.reply) {
                // Each step is a linear congruential update keeping the top byte. noise_ lives on
                // across replies, so successive garbage replies differ, yet the sequence is the
                // same for every new Device.
                noise_ = noise_ * 1664525u + 1013904223u;
                b = static_cast<byte>(noise_ >> 24);
            }
            ex.reply[0] = kGarbageLead;
            break;
        case Fault::Slow:
            // A positive slowMs overrides the computed delay; SlowReplyMs is given the reply's
            // real length.
            ex.delayMs = options_.slowMs > 0 ? options_.slowMs : SlowReplyMs(lead, ex.reply.size());
            break;
        default:
            break;
        }
    }
    ex.request = std::move(request);
    return ex;
}

std::vector<byte> Device::ServiceReply(byte letter, int d1, int d2) const
{
    // The layout is the letter, two 16-bit values at bytes 1-2 and 3-4, and a CRC over bytes 0-4
    // at byte 5; the rest stays zero.
    std::vector<byte> r(link::kServiceReplySize, 0);
    r[0] = letter;
    link::PutInt16(&r[1], d1);
    link::PutInt16(&r[3], d2);
    r[5] = link::Crc8Of(std::span(r).first(5));
    return r;
}

std::vector<byte> Device::UploadReply() const
{
    std::vector<byte> r(link::kUploadReplySize, 0);
    const std::vector<byte> image = Image();
    // Example: imageSize 41 gives N = 44; byte 2 stays zero, the image fills bytes 3-43 and the
    // CRC goes at byte 44.
    const std::size_t n = image.size() + 3;
    r[0] = 'r';
    r[1] = static_cast<byte>(n);
    std::copy(image.begin(), image.end(), r.begin() + 3);
    r[n] = link::Crc8Of(std::span(r).first(n));
    return r;
}

// The reply of a healthy device; a request with a wrong CRC is answered 'F' and changes
// nothing.
std::vector<byte> Device::Answer(const std::vector<byte>& q)
{
    const byte lead = q[0];
    auto fail = [&](std::size_t length) {
        std::vector<byte> r(length, 0);
        r[0] = 'F';
        return r;
    };

    if (lead == 'R' && q[1] == 4) {
        // An upload request is judged only by the 'C' at byte 2; no CRC is checked.
        if (q[2] != 'C')
            return fail(link::kUploadReplySize);
        return UploadReply();
    }
    if (lead == 'R') {
        if (!CrcAt(q, 7))
            return fail(link::kVersionReplySize);
        std::vector<byte> r(link::kVersionReplySize, 0);
        r[0] = 'R';
        r[1] = 5;
        r[3] = static_cast<byte>(options_.versionMajor);
        r[4] = static_cast<byte>(options_.versionMinor);
        r[5] = link::Crc8Of(std::span(r).first(5));
        return r;
    }
    if (lead == 'D') {
        // q[1] names the position of the frame's own CRC. It must leave room for the bytes the
        // image reads and fall inside the frame.
        const std::size_t n = q[1];
        // The image needs the frame up to byte 92 (93 for the tap).
        if (n < 93 || n >= link::kDownloadFrameSize || !CrcAt(q, n))
            return fail(link::kDownloadReplySize);
        DownloadFrame f{};
        std::copy(q.begin(), q.end(), f.begin());
        // Forgetful acknowledges the frame as normal but keeps both frame_ and stored_ as they
        // were, so later uploads still show the old configuration.
        if (options_.fault != Fault::Forgetful) {
            frame_ = f;
            stored_ = f;
        }
        std::vector<byte> r(link::kDownloadReplySize, 0);
        r[0] = 'D';
        r[1] = 7;
        r[7] = link::Crc8Of(std::span(r).first(7));
        return r;
    }

    if (!CrcAt(q, 9))
        return fail(link::kServiceReplySize);
    switch (lead) {
    case 'S': {
        // 'S' reads its channel at byte 2, the counts at bytes 6-7 and the mode at byte 8.
        auto& out = outputs_[ChannelIndex(q[2])];
        out.active = true;
        out.counts = link::GetInt16(&q[6]);
        out.current = q[8] != 0;
        return ServiceReply('S');
    }
    case 's':
        for (auto& out : outputs_)
            out.active = false;
        live_ = storedCorr_;
        relayForced_ = false;
        relayOn_ = false;
        return ServiceReply('s');
    case 'L':
        relayForced_ = true;
        relayOn_ = q[4] != 0;
        // The reply letter is lower-case 'l'; any nonzero byte 4 switches the relay on.
        return ServiceReply('l');
    case 'G': {
        // Unlike 'S', 'G' reads its channel at byte 3.
        const int ch = ChannelIndex(q[3]);
        const Correction sent{link::GetInt16(&q[4]), link::GetInt16(&q[6])};
        const byte store = q[8];
        if (store != 0) {
            storedCorr_[ch] = sent;
            live_[ch] = sent;
        } else if (sent != Correction{}) {
            live_[ch] = sent;
        }
        return ServiceReply('g', live_[ch].span, live_[ch].zero);
    }
    default:
        return fail(link::kServiceReplySize);
    }
}

}  // namespace q318::sim
