#pragma once
#include <string>

#include <QIcon>
#include <QPixmap>

namespace q318::qt::frame {

// Toolbar images, drawn rather than shipped: one per toolbar command, null for others.
QIcon ToolbarIcon(int command);
// The application icon (also the about box's icon).
QPixmap AppIconPixmap(int size);
// Pictures named by templates: the about box's icon and picture and the four section
// pictures of the configuration form. Null for a name it does not know.
QPixmap NamedPicture(const std::string& name);
// Hands NamedPicture to the template renderer.
void InstallPictureProvider();

}  // namespace q318::qt::frame
