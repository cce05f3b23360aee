#pragma once
#include <optional>

#include "ui/Prompter.h"

namespace q318::settings {

// What the checks on OK of the parameter settings look at, as the fields stand after the
// exchange from the controls.
struct ParameterFields {
    int DeviceType = 1;
    int MeasuredVariable = 0;
    int ConnectionIndex = 0;
    int SensorIndex = 0;
    bool Millivolts = false;  // a voltage input whose limits are held in mV
    float Lower = 0.0f;
    float Upper = 0.0f;
    float Reference = 0.0f;  // third value
    float Fourth = 0.0f;     // lead resistance or number of sensors
    float Out2Min = 0.0f;
    float Out2Max = 0.0f;
    float Out2Startup = 0.0f;
    bool Out2Current = true;
    float Out1Min = 0.0f;
    float Out1Max = 0.0f;
    float Out1Startup = 0.0f;
    bool Out1Current = true;
    int HighestTap = 25;
    bool LowestTapOne = true;
};

struct ParameterCheck {
    // Shown first when set: a type B thermocouple with internal compensation is configured
    // as externally compensated (the caller sets the connection code to 1).
    std::optional<ui::MessageBox> typeBNote;
    // The first check that failed; none when the fields are valid.
    std::optional<ui::MessageBox> failure;

    bool Valid() const { return !failure; }
};

// The checks in their fixed order; the first failure ends them. Pure: shows nothing.
ParameterCheck CheckParameters(const ParameterFields& fields);

}  // namespace q318::settings
