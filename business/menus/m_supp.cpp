#include "business/menus/m_supp.h"

namespace {

using Entry = bizcore::ItemTableMenu::Entry;

// The items both lists share, import where the supplier list has it.
QList<Entry> listItems(bool withImport)
{
    QList<Entry> items{
        {.caption = "新增", .picture = "icons\\add.gif", .event = "ue_Add", .menuImage = "icons\\add.gif"},
        {.caption = "修改", .picture = "icons\\edit.gif", .event = "ue_Edit", .menuImage = "icons\\edit.gif"},
        {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"}};
    if (withImport)
        items << Entry{.caption = "导入", .picture = "custom043!", .event = "ue_Import"};
    items << Entry{.caption = "打印", .picture = "print!", .event = "ue_Print", .menuImage = "Print!"}
          << Entry{.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"};
    return items;
}

} // namespace

m_supp::m_supp() : bizcore::ItemTableMenu(QStringLiteral("m_supp"), listItems(true), {}) {}

QStringList m_supp::captions()
{
    return {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"),
            QStringLiteral("导入"), QStringLiteral("打印"), QStringLiteral("退出")};
}

m_tool::m_tool() : bizcore::ItemTableMenu(QStringLiteral("m_tool"), listItems(false), {}) {}

QStringList m_tool::captions()
{
    return {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("打印"),
            QStringLiteral("退出")};
}
