#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QString>

namespace bizcore::editorui {

// The document editors' head controls: named as the window names them,
// placed in layout units, in "宋体" at 9 points.
inline rt::SingleLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* e = new rt::SingleLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setSelectOnFocus(true);
    rt::setControlFont(e, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(e, x, y, w, h);
    return e;
}

// A grid the window only works through; without a layout it gets one later.
inline rt::DataWindow* hidden(QWidget* parent, const char* name, const char* layout)
{
    auto* dw = new rt::DataWindow(parent);
    dw->setObjectName(QString::fromLatin1(name));
    if (layout)
        dw->setDataObject(QString::fromLatin1(layout));
    dw->hide();
    return dw;
}

} // namespace bizcore::editorui
