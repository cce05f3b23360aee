#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "link/ConfigRecord.h"
#include "link/Result.h"
#include "link/SensorScales.h"

// Frames, scalings and the configuration image as pure functions over byte buffers.
namespace q318::link {

inline constexpr std::size_t kVersionRequestSize = 8;
inline constexpr std::size_t kVersionReplySize = 6;
inline constexpr std::size_t kDownloadFrameSize = 103;
inline constexpr std::size_t kDownloadReplySize = 8;
inline constexpr std::size_t kUploadRequestSize = 5;
inline constexpr std::size_t kUploadReplySize = 103;
inline constexpr std::size_t kServiceFrameSize = 10;
inline constexpr std::size_t kServiceReplySize = 6;
// Bytes of the configuration image that carry values.
inline constexpr std::size_t kImageMinSize = 41;
// The image buffer Read Configuration hands over.
inline constexpr std::size_t kImageBufferSize = 84;

inline constexpr int kVersionDelayMs = 150;
inline constexpr int kDownloadDelayMs = 350;
inline constexpr int kUploadDelayMs = 150;
inline constexpr int kServiceDelayMs = 150;
inline constexpr int kSettleMs = 1200;

using DownloadFrame = std::array<byte, kDownloadFrameSize>;
using ServiceFrame = std::array<byte, kServiceFrameSize>;

// One step of the Dallas/Maxim 1-Wire CRC-8 (reflected polynomial 0x8C, initial value 0).
byte Crc8(int crc, int b);
byte Crc8Of(std::span<const byte> bytes);

std::array<byte, kVersionRequestSize> VersionRequest();
std::array<byte, kUploadRequestSize> UploadRequest();

// Whole number toward zero; values that do not fit an int (or are not numbers) give 0 or
// the nearest int, so that no conversion is undefined.
int Trunc(double v);
// The encoders' conversion: whole number toward zero in 64 bits, saturated at the ends of
// that range (infinities too), 0 for what is not a number. Every value a file can hold thus
// has one defined integer, and a 16-bit field carries its low 16 bits.
std::int64_t TruncWide(double v);
// Rounding to single precision without leaving the float range undefined: what lies beyond
// the largest float becomes an infinity, as the hardware rounds.
float ToFloat(double v);
void PutInt16(byte* at, std::int64_t value);  // the low 16 bits, low byte first
int GetInt16(const byte* at);

// A full scale of 0 (no full scale known) encodes every value as 0.
std::int64_t EncodeTruncated(double v, double fs);
std::int64_t EncodeRounded(double v, double fs);
int EncodeFraction(double fullScale, double v);  // -99..99
double DecodeScaled(int counts, double fs);
// Response time for a response byte: the smallest tenth of a second that encodes to it.
float ResponseTimeForByte(byte rb, int measuredVariable);
float DecodeCountsAndFraction(int counts, double fs, int hundredths);
float RoundHundredths(double x);  // rule R of the decoder

// Builds the 'D' frame from a download snapshot. The device type and the characteristic
// table come from the record itself; the sensor lookup also yields the sensor's maximum
// temperature, which the caller stores in the record (left unset for unknown sensors).
DownloadFrame BuildDownloadFrame(const ConfigRecord& snapshot, int deviceType,
                                 const std::array<int, kTableSize>& table,
                                 std::optional<int>* sensorMaxTemp = nullptr);

// The snapshot Write Configuration hands to the download: device bits set in Out2Flags,
// limits divided by 5 for the HX-40B and the KVT.
ConfigRecord DownloadSnapshot(const ConfigRecord& record);

// The one 'D' frame Write Configuration sends for `record`: built from its snapshot with its
// own device type and table. The sensor lookup's maximum temperature, which the record keeps,
// comes back through `sensorMaxTemp` (unset for sensors without one).
DownloadFrame DownloadFrameFor(const ConfigRecord& record, std::optional<int>* sensorMaxTemp = nullptr);

// The image of a well-formed 'r' reply: N within the buffer, the CRC right, the image long
// enough to decode and no longer than `capacity`. Empty for anything else.
std::optional<std::span<const byte>> CheckUploadReply(std::span<const byte, kUploadReplySize> reply,
                                                      std::size_t capacity = kImageBufferSize);

// How a command judges its reply: the letter that acknowledges it, the letter by which the
// device says it is in calibration mode (0 where the command knows none), and how many reply
// bytes must have arrived for an acknowledgement to count (the version and the span/zero
// read-back carry values in bytes 1..4).
struct ReplyRule {
    byte ack = 0;
    byte calibration = 0;
    std::size_t needed = 1;
};

inline constexpr ReplyRule kVersionRule{'R', 'e', 5};
inline constexpr ReplyRule kCheckRule{'R', 'e', 1};
inline constexpr ReplyRule kDownloadRule{'D', 0, 1};
inline constexpr ReplyRule kUploadRule{'r', 'e', 1};
inline constexpr ReplyRule kSimulateRule{'S', 'i', 1};
inline constexpr ReplyRule kEndSimulationRule{'s', 'i', 1};
inline constexpr ReplyRule kRelayRule{'l', 'i', 1};
inline constexpr ReplyRule kAdjustRule{'g', 'i', 5};

// The standard classification of a reply by its first byte, given how many bytes came.
Result ClassifyReply(byte lead, std::size_t received, ReplyRule rule);

// What the upload and the device probe make of an 'R' 'C' reply.
struct UploadVerdict {
    Result result = Result::NoReply;
    std::span<const byte> image;  // the configuration image inside the reply; set when Ok
    int deviceType = 0;           // kQ318 or kKvt; set when Ok
};

// Classifies an upload reply: 'r' with a sound CRC and length (the image no longer than
// `capacity`), 'F', 'e', no answer, or anything else.
UploadVerdict ClassifyUploadReply(std::span<const byte, kUploadReplySize> reply,
                                  std::size_t capacity = kImageBufferSize);

// Decodes a configuration image (at least kImageMinSize bytes) into `into`.
void DecodeConfiguration(std::span<const byte> image, ConfigRecord& into);

ServiceFrame MakeServiceFrame(byte letter, const std::array<byte, 7>& params);
std::int64_t OutputCounts(float value, int current);
ServiceFrame SimulateOutputFrame(float value, int current, byte channel);
ServiceFrame EndSimulationFrame();
ServiceFrame SetRelayFrame(byte on);
ServiceFrame AdjustSpanZeroFrame(int span, int zero, byte store, byte channel);

}  // namespace q318::link
