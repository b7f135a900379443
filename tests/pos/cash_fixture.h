#pragma once

// The drawer's windows on the shop fixture: the pos library registered, the
// shop's caches filled, and the keys a cashier presses.

#include "pos/service/shop_session.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QtTest>

namespace postest {

inline bool loadPos()
{
    static const bool loaded = [] {
        const rt::LibraryLoad load = rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        if (!load.loaded || !load.hasEntryPoint)
            qWarning("pos: %s", qPrintable(load.error));
        return load.loaded && load.hasEntryPoint;
    }();
    return loaded;
}

// The shop fixture with the shop's money accounts and its caches filled.
inline bool cashSetUp(Fixture& fx)
{
    if (!fx.setUp() || !loadPos())
        return false;
    for (const char* reg : {"1", "2"})
        if (!run(db(),
                 "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                 "(?, ?, '0013', '账户', '00130001', ' 现金账户 '), (?, ?, '0013', '账户', '', '无编码'), "
                 "(?, ?, '0013', '账户', '00130002', '银行账户')",
                 {QStringLiteral("0013000%1a").arg(reg), reg, QStringLiteral("0013000%1b").arg(reg), reg,
                  QStringLiteral("0013000%1c").arg(reg), reg}))
            return false;
    QString error;
    if (db().commit() != 0 || !pos::ShopSession::refresh(&error)) {
        qWarning().noquote() << error;
        return false;
    }
    gv_ck = QStringLiteral("门店");
    return true;
}

// Waits for a window that just went modal to take the keyboard.
inline bool ready(QWidget* w)
{
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

inline void press(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
    QApplication::processEvents();
}

// Typed key by key; a character beyond ASCII comes as an input method
// would send it, a key event carrying the text.
inline void type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }
    QApplication::processEvents();
}

// Opens a window by name with parm; keys runs inside it once it shows; a
// window left open is closed by its close box. The text handed back.
template <class W> QString runIn(const QString& name, const rt::Value& parm, const std::function<void(W*)>& keys)
{
    tarvo::test::inModal([keys](QWidget* m) {
        auto* w = qobject_cast<W*>(m);
        QVERIFY(w && ready(w));
        keys(w);
        if (w->isLive())
            rt::close(w);
    });
    rt::openWithParm(name, parm);
    return rt::message().stringParm.toString();
}

inline QString focusName()
{
    const QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

} // namespace postest
