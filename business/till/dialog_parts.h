#pragma once

#include "runtime/app/message.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace rt {
class CommandButton;
class GroupBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
class Window;
} // namespace rt

namespace bizcore {

// What a till dialog hands back. The text slot of the message object keeps
// the joined text its callers read; the object slot carries this, so that a
// caller can tell a cancel from an empty answer and read each value as it
// was, commas and all.
struct DialogResult {
    bool cancelled = true;
    QString text;
    QStringList fields;
};

// Writes r into both slots of the message object (from a close event).
void handBack(const DialogResult& r);
// The dialog result of the last closed dialog, or nullptr.
const DialogResult* lastDialogResult();

namespace till {
struct Payment;
// A payment holding an amount of the wrong sign (a negative way on a sale,
// a positive one on a refund) or a refund (the cash kept below 0) is
// recorded only when the cashier says so, asked once whatever the ways;
// anything else needs no question.
bool signsConfirmed(const Payment& pay);
} // namespace till

namespace tillui {

// The till dialogs' light blue.
inline QColor background() { return QColor(236, 243, 252); }

// A modal dialog's frame: title, size in layout units, centred, the
// application icon and the background.
void frameDialog(rt::Window* w, const QString& title, int width, int height);

// A member dialog's opening: the card number of the open's text in kh, the
// member's name and points (or balance) as stored, "" for null. A failed
// read is shown. Returns the card number.
QString showMember(rt::StaticText* kh, rt::StaticText* name, rt::StaticText* amount, bool points);

} // namespace tillui
} // namespace bizcore
