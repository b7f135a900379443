#include "business/menus/m_bill.h"

namespace {

rt::MenuItem billItem(const char* caption, const char* picture, const char* event)
{
    rt::MenuItem i;
    i.name = QStringLiteral("m_") + QString::fromUtf8(caption);
    i.text = QString::fromUtf8(caption);
    i.toolbarText = i.text;
    i.toolbarPicture = QString::fromUtf8(picture);
    i.event = QString::fromUtf8(event);
    return i;
}

} // namespace

m_bill::m_bill()
    : rt::Menu({billItem("新增", "insert!", "ue_New"), billItem("保存", "update!", "ue_Save"),
                billItem("删除", "deleterow!", "ue_Del"), billItem("减行", "deleterow!", "ue_DelRow"),
                billItem("退出", "icons\\logout.gif", "ue_Close")})
{
    setClassName(QStringLiteral("m_bill"));
}
