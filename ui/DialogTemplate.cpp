#include "ui/DialogTemplate.h"

namespace q318::ui {

const ControlTemplate* DialogTemplate::Find(int controlId) const
{
    for (const auto& c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

}  // namespace q318::ui
