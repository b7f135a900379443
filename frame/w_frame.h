#pragma once

#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QString>
#include <array>

namespace frame {

// Where the controls that follow the window's size go, for an outer window
// size of W × H layout units. Sizes never go below 0; positions may (a window
// narrower than the links moves them past its left edge).
struct FrameLayout {
    int dw_top_width = 0;
    int ln_top_x2 = 0;
    int p_exit_x = 0;
    int st_exit_x = 0;
    int dw_local_width = 0;
    int dw_desk_width = 0;
    int dw_menu_height = 0;
    int dw_desk_height = 0;
    int dw_bottom_width = 0;
    int dw_bottom_y = 0;
    int p_help_x = 0;
    int st_help_x = 0;
    int st_date_x = 0;
};
FrameLayout frameLayout(int W, int H);

// The support line of a build that no "Help" setting overrides, and the
// words whose presence in that setting keeps the help link.
extern const QString kSupportMark;
extern const QString kDefaultHelp;

// A text as a value of a layout command: in double quotes, with "~" and the
// quote escaped, so that captions from the database stay one value.
QString layoutQuoted(const QString& text);

} // namespace frame

// The client's main window: banner with title lines and the help and exit
// links, the group menu down the left, the heading bar and the desk of
// module icons, the status line at the bottom.
class w_frame : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_frame, rt::MainWindow)
public:
    w_frame();

    void open() override;
    // Leaving the program closes every other window first, the last opened
    // first, each asking what its own close asks; one kept open keeps the
    // main window, and so the program.
    int closeQuery() override;
    void close() override;
    void resize(int sizeType, int newWidth, int newHeight) override;

    // Builds the desk for the group in row ll_row of dw_menu.
    int fu_setdesk(long ll_row);
    // Another user signed in at a change of cashier (the event
    // "ue_userchanged"): the menu and desk by that user's rights, the group
    // shown kept where the user still has it, and the status line naming
    // the user.
    void ue_userchanged();
    // The status line: the registered user, the current user, the version
    // and the support line.
    void fu_setstatus();
    // The menu groups and modules of the edition that the user holds rights
    // of, read anew (at opening, and after the data changed under them):
    // the menu, every module row and the user's rights in one round trip,
    // with reminder the delivery reminder's option (44) too. Inside a unit
    // of work that fails it reads nothing.
    void fu_loadmenu(QString* reminder = nullptr);
    // fu_loadmenu's reads; bound false where a layout's retrieve could not
    // be bound.
    QList<rt::Transaction::Query> menuQueries(bool reminder, bool* bound);
    // Places the size-dependent controls for an outer size of W × H units.
    void fu_layout(int W, int H);

    // Control events.
    void dw_menu_clicked(int row);
    void dw_desk_clicked(int xpos, int ypos, int row, const QString& dwo);
    void st_exit_clicked();
    void st_help_clicked();
    void p_help_clicked();
    void dw_top_doubleclicked();

    rt::DataWindow* dw_user_right = nullptr;
    rt::StaticText* p_help = nullptr;
    rt::StaticText* st_help = nullptr;
    rt::StaticText* st_2 = nullptr;
    rt::StaticText* st_date = nullptr;
    rt::DataWindow* dw_menusub = nullptr;
    rt::DataWindow* dw_bottom = nullptr;
    rt::StaticText* st_exit = nullptr;
    rt::StaticText* p_exit = nullptr;
    rt::DataWindow* dw_menu = nullptr;
    rt::StaticText* p_2 = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::DataWindow* dw_local = nullptr;
    rt::DataWindow* dw_desk = nullptr;
    rt::DataWindow* dw_top = nullptr;
    QWidget* ln_top = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows of the working lists that the current edition offers.
    void keepEdition(rt::DataWindow* list);
    // Whether dw_user_right holds a right code of the module numbered iid.
    bool holdsRightOf(long iid) const;
    // dw_menusub given a group's module rows.
    void showModules(const rt::Value& group);
    // Whether the user holds the right code, from the rights the menu was
    // read with; nullopt when they were not read for this user.
    std::optional<bool> keptRight(const QString& right) const;

    // The T_Menu IID each slot was filled from, so that a class named by two
    // modules (purchases and purchase returns) launches as the one clicked.
    std::array<long, 20> il_slotiid{};
    // The group the desk shows (its T_Menu IID).
    qint64 m_shownGroup = 0;
    // Every T_Menu row as the menu was read (layout dw_menu_sub): the
    // groups' icons come from it.
    rt::DataStore m_modules;
    bool m_modulesRead = false;
};

namespace frame {
// The class a desk entry's name opens.
QString windowClass(const QString& name);
// Opens a window class by name as a window of its own. A class that no
// library registered opens nothing; with say set, one message tells the user
// so. The window, or an invalid reference.
rt::WindowRef openByName(const QString& className, bool say);
} // namespace frame
