#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace rt {
class Window;
}

namespace pos {

// A caption's standard text: the items of the dictionary list dictName
// picked in w_bill_wx_select (parent waits for it) become the text of field,
// a one-line or multi-line edit; a picker closed without a choice leaves it.
void pickRepairText(const QString& dictName, QWidget* field, rt::Window* parent);

// The options of ids in one read, "" for one not set; when they cannot be
// read the user is told, and each is "".
QHash<QString, QString> readOptions(const QStringList& ids);

} // namespace pos
