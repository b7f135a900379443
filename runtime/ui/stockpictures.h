#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace rt {

// The runtime's stock pictures ("Print!", "vcrfirst!", "Custom039!"), matched
// without regard to case. Each comes from the icon theme (the desktop's, else
// Adwaita) and, where the theme has none, from Qt's own icons or a drawn
// stand-in, so that a stock name never gives a null icon.
bool isStockPictureName(const QString& name);
QIcon stockPicture(const QString& name);
// Every stock name the runtime knows, in small letters with the "!".
QStringList stockPictureNames();

// A stock picture ("Print!", any case) or a picture file below the program
// folder ("icons\\candle.gif"); a null icon for an empty name or a missing file.
QIcon pictureIcon(const QString& picture);

} // namespace rt
