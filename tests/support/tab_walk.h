#pragma once

// Walks a window's focus by the keyboard, as a user presses Tab or
// Shift+Tab, and names the controls it passes.

#include <QApplication>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tarvo::test {

// The control of names holding w or an ancestor of it, "" for none.
inline QString namedFocus(const QWidget* w, const QSet<QString>& names)
{
    for (; w; w = w->parentWidget())
        if (names.contains(w->objectName()))
            return w->objectName();
    return {};
}

// From start (given the focus as Tab gives it), the controls the focus
// reaches by key (Qt::Key_Tab or Qt::Key_Backtab), each named by its nearest
// ancestor in names, until stop or start is reached or most keys were
// pressed; a control outside names shows as "?" + its object name, and a
// control passed stop by stop (a date's sections) shows once.
inline QStringList tabWalk(QWidget* start, Qt::Key key, const QSet<QString>& names, const QString& stop,
                           int most = 80)
{
    QStringList seen;
    start->window()->activateWindow();
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < most; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f)
            break;
        QTest::keyClick(f, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        const QString name = namedFocus(now, names);
        if (now == start || name == start->objectName())
            break;
        // A date's sections are stops of one control.
        const QString shown = name.isEmpty() ? QStringLiteral("?") + (now ? now->objectName() : QString()) : name;
        if (seen.isEmpty() || seen.last() != shown)
            seen << shown;
        if (name == stop)
            break;
    }
    return seen;
}

} // namespace tarvo::test
