#pragma once

#include "runtime/ui/menu.h"

#include <functional>

// The designer window's menu and toolbar. Every command reaches the menu's
// own parent window, the designer window: an item's event by name, or a
// window function by name with the item's argument (wf_add_object "text",
// wf_dwdyntax_modify "", ".color", "255", true, …). The formatting groups
// keep exactly one item marked (mf_check_me).
class m_dwdyntax : public rt::Menu {
    Q_OBJECT
public:
    m_dwdyntax();

    // The table of the top-level items, in menu order: first the hidden
    // file menu m_f (open and data source do nothing, 产品说明 shows the
    // product note, 关闭 ends the application with its closing).
    static QList<rt::MenuItem> table();
    // What 关闭 of m_f runs: the runtime's halt with closing (tests stand in).
    static std::function<void()> endApplication;
    // The note 产品说明 shows.
    static QString aboutText();

    // Marks item index (from 1) of the group and clears the others; an index
    // out of range leaves the group unmarked.
    void mf_check_me(const QString& parent_menu, int index);

protected:
    void clicked(const rt::MenuItem& item) override;

private:
    // The top-level group holding an item and the item's place in it (from 1).
    std::pair<QString, int> placeOf(const QString& itemName) const;
};

namespace designer {
// A command item: its event on the parent window.
rt::MenuItem command(const char* name, const char* text, const char* picture, const char* event,
                     const char* toolbarText = nullptr);
// A window-function item: the function by name with its arguments, which
// the item carries as "wf_name|arg1|arg2…" in its event.
rt::MenuItem functionItem(const char* name, const char* text, const char* picture, const QStringList& call,
                          const char* toolbarText = nullptr);

// The items of the formatting groups, in menu order (m_dwdyntax_format.cpp).
QList<rt::MenuItem> forecolorItems();
QList<rt::MenuItem> backgroundItems();
QList<rt::MenuItem> allinlineItems();
QList<rt::MenuItem> borderItems();
QList<rt::MenuItem> alignmentItems();
QList<rt::MenuItem> styleItems();
QList<rt::MenuItem> fontItems();
QList<rt::MenuItem> fontsizeItems();
} // namespace designer
