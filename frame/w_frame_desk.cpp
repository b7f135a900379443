#include "client/f_lang.h"
#include "client/globals.h"
#include "frame/office_kept.h"
#include "frame/w_frame.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/builtins.h"
#include "runtime/sql/transaction.h"

namespace {

constexpr int kSlots = 20;
// The T_Menu group of the chain's shop modules (till, repair list, intake).
constexpr qint64 kNetworkedGroup = 80;
constexpr const char* kFirstEditionTill = "w_pos";

QString itemText(rt::DataWindow* dw, int row, const QString& column)
{
    const rt::Value v = dw->getItem(row, column);
    return v.isNull() ? QString() : v.toString();
}

QString trimmed(const QString& s) { return rt::trim(rt::Value(s)).toString(); }

// The caption column of the current edition.
QString captionColumn()
{
    if (gv_systype == QLatin1String("1"))
        return QStringLiteral("menuname");
    if (gv_systype == QLatin1String("2"))
        return QStringLiteral("menuname2");
    return QStringLiteral("menuname3");
}

} // namespace

QString frame::layoutQuoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('~'), QStringLiteral("~~"));
    out.replace(QLatin1Char('"'), QStringLiteral("~\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void w_frame::keepEdition(rt::DataWindow* list)
{
    QString flag = QStringLiteral("systype3");
    if (gv_systype == QLatin1String("1"))
        flag = QStringLiteral("systype1");
    else if (gv_systype == QLatin1String("2"))
        flag = QStringLiteral("systype2");
    // The networked group and its modules are no edition's: they show for a
    // shop of a chain's database, whose till and repair desk they open; the
    // shops' lists show for the chain's office.
    const bool chain = rt::sqlca().isChainDatabase();
    const bool shop = gv_regid != 0 && chain;
    const bool office = gv_regid == 0 && chain;
    auto inGroup = [&](int row, qint64 group) {
        return list->getItem(row, QStringLiteral("iid")).toLong() == group
            || list->getItem(row, QStringLiteral("parentid")).toLong() == group;
    };
    auto networked = [&](int row) {
        return (shop && inGroup(row, kNetworkedGroup)) || (office && inGroup(row, frame::kOfficeListsGroup));
    };
    // A chain's shop sells at the chain's till, and its office sells nothing:
    // the first edition's till would find none of its goods.
    auto firstTill = [&](int row) {
        const QString window = itemText(list, row, QStringLiteral("windowname")).trimmed();
        return chain && window.compare(QLatin1String(kFirstEditionTill), Qt::CaseInsensitive) == 0;
    };
    for (int row = list->rowCount(); row >= 1; --row) {
        const rt::Value v = list->getItem(row, flag);
        if (((v.isNull() || v.toLong() != 1) && !networked(row)) || firstTill(row))
            list->dataStore().rowsDiscard(row, row, rt::Buffer::Primary);
    }
    list->refresh();
}

bool w_frame::holdsRightOf(long iid) const
{
    // A right code starts with the module's number in exactly four digits.
    const QString digits = QString::number(iid);
    if (digits.size() != 4)
        return false;
    for (int row = 1; row <= dw_user_right->rowCount(); ++row) {
        const rt::Value right = dw_user_right->getItem(row, QStringLiteral("rightid"));
        if (!right.isNull() && right.toString().left(4) == digits)
            return true;
    }
    return false;
}

int w_frame::fu_setdesk(long ll_row)
{
    const rt::Value ll_id = dw_menu->getItem(int(ll_row), QStringLiteral("iid"));
    m_shownGroup = ll_id.isNull() ? 0 : ll_id.toLong();
    const QString ls_name = trimmed(itemText(dw_menu, int(ll_row), QStringLiteral("menuname")));
    dw_local->modify(QStringLiteral("t_local.text=")
                     + frame::layoutQuoted(QString(8, QLatin1Char(' ')) + f_lang(ls_name)));

    showModules(ll_id);
    keepEdition(dw_menusub);
    if (gs_username != QLatin1String("admin")) {
        for (int i = 1; i <= dw_menusub->rowCount(); ++i) {
            if (!holdsRightOf(long(dw_menusub->getItem(i, QStringLiteral("iid")).toLong()))) {
                dw_menusub->dataStore().rowsDiscard(i, i, rt::Buffer::Primary);
                --i;
            }
        }
    }

    QString reset;
    for (int n = 1; n <= kSlots; ++n)
        reset += QStringLiteral("p_%1.visible=0 t_%1.visible=0 p_%1.tag=\"0\" t_%1.tag=\"0\" ").arg(n);
    il_slotiid.fill(0);

    // The pictures T_Menu names by ImageName (these desk icons, and the group
    // pictures of the layout dw_menu) are "image\" + ImageName, as stored, in
    // the program folder.
    QString fill;
    const QString caption = captionColumn();
    for (int i = 1; i <= dw_menusub->rowCount() && i <= kSlots; ++i) {
        const QString image = trimmed(itemText(dw_menusub, i, QStringLiteral("imagename")));
        const QString window = trimmed(itemText(dw_menusub, i, QStringLiteral("windowname")));
        const QString text = trimmed(itemText(dw_menusub, i, caption));
        const QString file = image.isEmpty() ? QString() : QStringLiteral("image\\") + image;
        fill += QStringLiteral("p_%1.filename=%2 t_%1.text=%3 p_%1.tag=%4 t_%1.tag=%4 p_%1.visible=1 t_%1.visible=1 ")
                    .arg(i)
                    .arg(frame::layoutQuoted(file), frame::layoutQuoted(f_lang(text)), frame::layoutQuoted(window));
        il_slotiid[size_t(i - 1)] = long(dw_menusub->getItem(i, QStringLiteral("iid")).toLong());
    }
    dw_desk->modify(reset + fill);
    return 1;
}

void w_frame::dw_desk_clicked(int, int, int, const QString& dwo)
{
    if (dwo.size() < 3)
        return;
    const QString tag = dw_desk->describe(dwo + QStringLiteral(".tag"));
    // A window's class, or one of a library named as "pos::w_…".
    if (!tag.startsWith(QLatin1String("w_")) && !tag.contains(QLatin1String("::w_")))
        return;

    if (rt::Window* previous = gv_window.get(); previous && previous != this) {
        // A till holds its sale before it goes; one it could not hold stays.
        // A cashier who finds the till empty again is told where the sale went.
        const rt::Value held = previous->triggerEvent(QStringLiteral("ue_holdsale"));
        if (!held.isNull() && held.toLong() == 0)
            return;
        rt::close(previous);
        if (!held.isNull() && held.toLong() == 2)
            rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("未结商品已挂单，可在取单中取回")), rt::Icon::Information,
                           rt::Buttons::Ok);
    }

    const QString slot = dwo.mid(2);
    gs_menuname = dw_desk->describe(QStringLiteral("t_") + slot + QStringLiteral(".text"));
    // Which entry and whether its user may open it: read once the window is
    // made, with its own opening reads.
    const auto mayOpen = [this, tag, slot] {
        // Two modules may name one class (purchases and purchase returns):
        // the clicked icon's own row comes first, then the lowest number.
        bool ok = false;
        const int n = slot.toInt(&ok);
        const long shown = ok && n >= 1 && n <= 20 ? il_slotiid[size_t(n - 1)] : 0;
        long ll_menuid = 0;
        QList<rt::Value> found;
        if (rt::sqlca().selectInto(QStringLiteral("SELECT IID FROM T_Menu WHERE WindowName = ? "
                                                  "ORDER BY CASE WHEN IID = ? THEN 0 ELSE 1 END, IID LIMIT 1"),
                                   {rt::Value(tag), rt::Value(qint64(shown))}, found)
                == 0
            && !found.isEmpty() && !found.first().isNull())
            ll_menuid = long(found.first().toLong());
        gi_menuid = qint16(ll_menuid);
        const QString ls_right = QString::number(ll_menuid) + QStringLiteral("01");

        if (gs_userid != QLatin1String("admin")) {
            QList<rt::Value> count;
            const int rc = rt::sqlca().selectInto(
                QStringLiteral("SELECT COUNT(*) FROM T_Sys_User_Right WHERE LoginID = ? AND RightID = ?"),
                {rt::Value(gs_userid), rt::Value(ls_right)}, count);
            // A count that failed grants nothing.
            if (rc != 0 || count.isEmpty() || count.first().toLong() <= 0) {
                rt::messageBox(gs_msgtitle, QStringLiteral("您没有运行本模块的权限，请联系管理员授权！"),
                               rt::Icon::Information, rt::Buttons::Ok);
                return false;
            }
        }
        return true;
    };
    // A class the desk cannot open is checked first, as before: its opening
    // has no window to read with.
    const QString className = frame::windowClass(tag);
    const rt::ClassEntry* entry = rt::ClassRegistry::global().findClass(className);
    if (!entry || entry->kind != rt::ClassKind::Window) {
        if (mayOpen())
            frame::openByName(tag, true);
        return;
    }
    const rt::OpeningAhead opening(className, mayOpen);
    frame::openByName(tag, true);
}
