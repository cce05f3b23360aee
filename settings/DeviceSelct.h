#pragma once
#include "ui/Dialog.h"

namespace q318::settings {

inline constexpr int kDeviceSelctTemplate = 175;
inline constexpr int kIdQ318Box = 1074;
inline constexpr int kIdHx40bBox = 1075;
inline constexpr int kIdKvtBox = 1076;

// Which transducer the configuration is for. Lives with the document; its choice is what
// the next opening shows and what the parameter settings preset from.
class CDeviceSelct : public ui::Dialog {
public:
    CDeviceSelct();

    static ui::DialogTemplate MakeTemplate();

    int DeviceType = 1;          // 0 HX-40B, 1 Q318, 2 KVT
    int WideRangePending = 0;    // one-shot, cleared by the parameter settings
    int NarrowRangePending = 0;  // one-shot, cleared by the parameter settings
    int KeepOnCancel = 0;
    int DeviceChanged = 0;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notification notification) override;

private:
    void CheckOnly(int id);
};

}  // namespace q318::settings
