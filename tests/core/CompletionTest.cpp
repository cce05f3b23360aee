#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/Completion.h"
#include "document/Q318conDoc.h"
#include "link/Protocol.h"
#include "support/FakeClock.h"
#include "support/MemorySerialPort.h"
#include "support/ScriptedPrompter.h"

using namespace q318;
using document::CompleteRecord;
using document::ReadFrom;
using link::ConfigRecord;

namespace {

// A record as a file or an image leaves it before completion: the device type and the full
// scales still those of whatever the record held before.
ConfigRecord Raw(link::byte out2Flags, link::byte inputConfig)
{
    ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    r.DeviceType = link::kQ318;
    r.MeasuredVariable = 3;
    r.Out2Type = 20;
    r.Out1Type = 20;
    r.Out2Flags = out2Flags;
    r.InputConfig = inputConfig;
    r.InputLow = 10.0f;
    r.InputHigh = 200.0f;
    return r;
}

struct CompletionCase {
    const char* name;
    ReadFrom from;
    link::byte out2Flags;
    link::byte inputConfig;
    int deviceType;
    int measuredVariable;
    float inputLow;
    float inputHigh;
    int out2Type;
    int out1Type;
};

class Completion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, RebuildsWhatTheSourceDoesNotCarry)
{
    const CompletionCase& c = GetParam();
    ConfigRecord r = Raw(c.out2Flags, c.inputConfig);
    CompleteRecord(r, c.from);
    EXPECT_EQ(r.DeviceType, c.deviceType);
    EXPECT_EQ(r.MeasuredVariable, c.measuredVariable);
    EXPECT_FLOAT_EQ(r.InputLow, c.inputLow);
    EXPECT_FLOAT_EQ(r.InputHigh, c.inputHigh);
    EXPECT_EQ(r.Out2Type, c.out2Type);
    EXPECT_EQ(r.Out1Type, c.out1Type);
}

// Out2Flags: bit 0 HX-40B, bit 1 KVT, bit 5 output 2 current, bit 7 output 1 current.
// InputConfig: bits 0-2 the input code (0 voltage, 1 current, 4 none, 5 resistance).
INSTANTIATE_TEST_SUITE_P(
    Sources, Completion,
    ::testing::Values(
        // A file keeps its limits and output 2's full scale; only the KVT's output 1 follows bit 7.
        CompletionCase{"FileQ318Voltage", ReadFrom::File, 0x00, 0x40, link::kQ318, 0, 10.0f, 200.0f, 20, 20},
        CompletionCase{"FileHx40bResistance", ReadFrom::File, 0x01, 0x45, link::kHx40b, 2, 10.0f, 200.0f, 20, 20},
        CompletionCase{"FileKvtVoltageOutput1", ReadFrom::File, 0x22, 0x45, link::kKvt, 2, 10.0f, 200.0f, 20, 15},
        CompletionCase{"FileKvtCurrentOutput1", ReadFrom::File, 0xA2, 0x45, link::kKvt, 2, 10.0f, 200.0f, 20, 20},
        CompletionCase{"FileInputCodeWithoutVariable", ReadFrom::File, 0x20, 0x44, link::kQ318, 3, 10.0f, 200.0f, 20,
                       20},
        // A device holds a fifth of the HX-40B's and the KVT's limits; output 2 follows bit 5.
        CompletionCase{"DeviceQ318VoltageOutput", ReadFrom::Device, 0x00, 0x41, link::kQ318, 1, 10.0f, 200.0f, 15, 20},
        CompletionCase{"DeviceHx40b", ReadFrom::Device, 0x21, 0x45, link::kHx40b, 2, 50.0f, 1000.0f, 20, 20},
        CompletionCase{"DeviceKvt", ReadFrom::Device, 0x02, 0x45, link::kKvt, 2, 50.0f, 1000.0f, 15, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// Compare and the document read the device through the same completion: a record written
// and read back is what the document would hold after Read Configuration.
TEST(Completion, ReadConfigurationAndCompareSeeTheSameRecord)
{
    for (const int type : {link::kQ318, link::kKvt}) {
        SCOPED_TRACE(type);
        ConfigRecord written;
        link::ApplyDocumentDefaults(written);
        written.DeviceType = type;
        written.InputConfig = 0x45;  // resistance
        written.MeasuredVariable = 2;
        written.InputLow = 100.0f;
        written.InputHigh = 2000.0f;
        written.Out2Flags = 0x00;  // voltage output 2
        written.Out2Type = 15;

        ui::ScriptedPrompter person;
        ui::FakeClock clock;
        test::MemoryLine line(clock, {.model = type == link::kKvt ? sim::Model::Kvt : sim::Model::Q318});
        document::CQ318conDoc doc(person, clock, line.Factory());
        doc.Record = written;
        ASSERT_EQ(doc.OnWriteConfiguration(), document::Outcome::Done);
        ASSERT_EQ(doc.OnReadConfiguration(), document::Outcome::Done);
        EXPECT_EQ(doc.Record, document::AsDeviceHolds(written));
        EXPECT_TRUE(document::CompareWithDevice(written, doc.Record).empty());
    }
}

}  // namespace
