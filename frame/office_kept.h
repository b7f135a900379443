#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

namespace rt {
class DataStore;
class DataWindow;
class Menu;
class Window;
} // namespace rt

// What a chain keeps for its office (the options, the roles and their
// rights, the column settings, the menus and the language table): every
// shop reads the office's rows and the server lets no shop write them. A
// shop's window over them shows them read-only and says so in one line
// before anything is typed, rather than take typing the save then loses to
// the server's refusal.
namespace frame {

// Whether the session is a shop's on a chain's database.
bool officeKeeps();
// The line such a window shows a shop, translated.
QString officeKeptText();

struct OfficeKept {
    QList<rt::DataWindow*> grids; // shown read-only
    QList<QWidget*> commands;     // buttons turned off
    rt::Menu* menu = nullptr;     // and these items of the window's menu
    QStringList menuItems;
};

// For a shop: the grids read-only, the commands off, and the window one
// line higher with the line at its foot (the static text "st_officekept").
// False, changing nothing, for any other session.
bool keepForOffice(rt::Window& window, const OfficeKept& what);

// The T_Menu group of the shops' lists the office reads (payments,
// handovers, repair statistics, each by the 门店 it chooses): the office's
// windows alone, never a shop's.
constexpr qint64 kOfficeListsGroup = 81;

// For a shop: a rights catalogue (t_sys_right's rows, menuiid among its
// columns) without the rights of that group's windows, which mean nothing
// there. A stored right it leaves out stays stored. False, changing
// nothing, for any other session.
bool dropOfficeRights(rt::DataStore& rights);

} // namespace frame
