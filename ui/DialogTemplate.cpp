/*
 * Looks up controls by id: Find returns the first control with that id or null, while
 * SetAccessibleName renames every control carrying it.
 */
#include "ui/DialogTemplate.h"

namespace q318::ui {

const ControlTemplate* DialogTemplate::Find(int controlId) const
{
    for (const auto& c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

void DialogTemplate::SetAccessibleName(int controlId, const std::string& name)
{
    for (auto& c : controls)
        if (c.id == controlId)
            c.accessibleName = name;
}

}  // namespace q318::ui
