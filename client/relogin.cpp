#include "client/relogin.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/session.h"
#include "runtime/ui/window.h"

#include <QPointer>

namespace relogin {

namespace {

// The open windows that keep the program running, the last opened first,
// as the desk's own close takes them.
QList<QPointer<rt::Window>> topLevelWindows()
{
    QList<QPointer<rt::Window>> out;
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive() && w->kind() != rt::WindowKind::Child)
            out.prepend(w);
    return out;
}

enum class Held { NoSale, Held, Failed };

// What a window answers to "ue_holdsale": only a till declares it.
Held holdSale(rt::Window* w)
{
    const rt::Value answer = w->triggerEvent(QStringLiteral("ue_holdsale"));
    if (answer.isNull())
        return Held::NoSale;
    return answer.toLong() == 0 ? Held::Failed : Held::Held;
}

} // namespace

void holdSales()
{
    for (const QPointer<rt::Window>& w : topLevelWindows()) {
        // A till that held closes, so that the lines it keeps for its next
        // opening are its empty screen and not the sale just held.
        if (w && w->isLive() && holdSale(w) == Held::Held && w)
            rt::close(w);
    }
}

bool signIn(rt::Window* from)
{
    rt::Session& session = rt::Session::instance();
    const QString before = gs_userid;
    const QPointer<rt::Window> asking = from;
    rt::open(QStringLiteral("w_login"));
    if (session.ended() || gs_userid == before)
        return false;

    QPointer<rt::Window> desk =
        from ? qobject_cast<rt::Window*>(session.findOpenWindow(QStringLiteral("w_frame"))) : nullptr;
    QList<QPointer<rt::Window>> kept;
    if (asking)
        kept << asking;
    QList<QPointer<rt::Window>> closing;
    bool failed = false;
    for (const QPointer<rt::Window>& w : topLevelWindows()) {
        if (!w || w == asking || w == desk)
            continue;
        // Every sale is held before anything closes: the desk's close takes
        // the windows left along without asking them to.
        if (holdSale(w) == Held::Failed) {
            kept << w;
            failed = true;
        } else {
            closing << w;
        }
    }
    if (failed && !desk)
        desk = qobject_cast<rt::Window*>(session.findOpenWindow(QStringLiteral("w_frame")));
    // The application does not end while they close: its end is checked
    // only after the running event, and a kept window or the caller's new
    // main window is open by then.
    for (const QPointer<rt::Window>& w : std::as_const(closing))
        if (w && w != desk && w->isLive())
            rt::close(w);
    // The caches hold the user's stores: the new user's are read again.
    startup::openShopSession();
    if (desk)
        kept.prepend(desk);
    for (const QPointer<rt::Window>& w : std::as_const(kept))
        if (w && w->isLive())
            w->triggerEvent(QStringLiteral("ue_userchanged"));
    return true;
}

} // namespace relogin
