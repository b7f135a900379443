#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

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

// A money box of the editor's foot: negative amounts allowed, its text
// selected on entry.
inline rt::MaskedEdit* money(QWidget* parent, const char* name, const QString& mask, int x, int y, int w, int h)
{
    auto* e = new rt::MaskedEdit(mask, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAllowNegative(true);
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
