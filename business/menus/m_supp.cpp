#include "business/menus/m_supp.h"

#include "frame/menu_look.h"

namespace {

using Entry = bizcore::ItemTableMenu::Entry;

// The items both lists share, import where the supplier list has it.
QList<Entry> listItems(bool withImport)
{
    QList<Entry> items{
        {.caption = "新增", .picture = "icons\\add.gif", .event = "ue_Add", .menuImage = "icons\\add.gif"},
        {.caption = "修改",
         .picture = "icons\\edit.gif",
         .event = "ue_Edit",
         .menuImage = "icons\\edit.gif",
         .mergeOption = 4},
        {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"}};
    if (withImport)
        items << Entry{.caption = "导入", .picture = "custom043!", .event = "ue_Import"};
    items << Entry{.caption = "打印", .picture = "print!", .event = "ue_Print", .menuImage = "Print!"}
          << Entry{.caption = "退出",
                   .picture = "icons\\logout.gif",
                   .event = "ue_Close",
                   .menuImage = "icons\\logout.gif"};
    return items;
}

const bizcore::ItemTableMenu::Form kForm{.look = &frame::toolMenuLookMenuColourBitmaps()};

QStringList captionsOf(const QList<Entry>& items)
{
    QStringList out;
    for (const Entry& e : items)
        out << QString::fromUtf8(e.caption);
    return out;
}

} // namespace

m_supp::m_supp() : bizcore::ItemTableMenu(QStringLiteral("m_supp"), listItems(true), kForm) {}

m_tool::m_tool() : bizcore::ItemTableMenu(QStringLiteral("m_tool"), listItems(false), kForm) {}

QStringList m_supp::captions() { return captionsOf(listItems(true)); }

QStringList m_tool::captions() { return captionsOf(listItems(false)); }
