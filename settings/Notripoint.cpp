/*
 * Builds a read-only twin of the trip point layout under the captions "Relay" and "LED". Every
 * control but OK is disabled, and Cancel is also hidden, so OK is the one working control.
 */
#include "settings/Notripoint.h"

#include "settings/DlgTrip.h"

namespace q318::settings {

ui::DialogTemplate CNotripoint::MakeTemplate()
{
    ui::DialogTemplate t;
    t.id = kNotripointTemplate;
    t.width = 396;
    t.height = 255;
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.flags = ui::kNoCloseBox;  // no caption, so no title bar to close it from
    t.controls = TripControls("Relay", "LED");
    for (auto& c : t.controls) {
        if (c.id == ui::kIdOk)
            continue;
        c.flags |= ui::kDisabled;
        if (c.id == ui::kIdCancel)
            c.flags |= ui::kHidden;
    }
    return t;
}

CNotripoint::CNotripoint() : ui::Dialog(MakeTemplate()) {}

}  // namespace q318::settings
