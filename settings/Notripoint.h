#pragma once
#include "ui/Dialog.h"

namespace q318::settings {

inline constexpr int kNotripointTemplate = 165;

// Shown instead of the trip point settings while the trip point cannot be used: the same
// layout, nothing to change, and OK the only way out.
class CNotripoint : public ui::Dialog {
public:
    CNotripoint();

    static ui::DialogTemplate MakeTemplate();
};

}  // namespace q318::settings
