/*
 * Gives Qt's combo box and list widget the runtime's own calls and events, with rows counted from
 * 1 outside and from 0 towards Qt. Inserts into the drop-down lists meet in insertWithPicture,
 * which picks the row through placeFor and leaves the actual insertion to insertRow. A sorted list
 * keeps its GB2312 order by finding the right row for each new text. Changes made by code stay
 * silent: the drop-down lists block signals, while the list box counts its own changes and raises
 * selectionchanged only at zero. Handlers run through raiseEvent, and some may destroy the
 * control, which QPointer guards detect.
 */
#include "runtime/ui/controls_lists.h"

#include "runtime/core/paths.h"
#include "runtime/core/textfile.h"
#include "runtime/ui/controls_p.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/stockpictures.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>

namespace rt {

using detail::raiseEvent;

namespace {

// The order of a sorted list: GB2312 order, small and capital letters alike.
bool before(const QString& a, const QString& b) { return gb2312Compare(a.toLower(), b.toLower()) < 0; }

// Returns the 0-based row in front of the first item that sorts after text, or count when none
// does. With rows A, B, B the text "b" passes all three, since equal is not before, and goes to
// row 3. The rows must already be in order.
template <class TextAt> int sortedRow(int count, TextAt textAt, const QString& text)
{
    int row = 0;
    while (row < count && !before(text, textAt(row)))
        ++row; // equal texts keep the order they came in
    return row;
}

// Prefix search without regard to case; start is the number of rows to skip and the result is
// 1-based. A result can therefore be passed back as start to find the next match: a hit in row 2
// returns 3, and the next search begins at row 3. There is no wrap to the top.
template <class TextAt> int findFrom(int count, TextAt textAt, const QString& text, int start)
{
    for (int row = std::max(0, start); row < count; ++row)
        if (textAt(row).startsWith(text, Qt::CaseInsensitive))
            return row + 1;
    return -1;
}

} // namespace

// --- drop-down list box ---

DropDownListBox::DropDownListBox(QWidget* parent) : QComboBox(parent)
{
    // Without this, Enter in an editable list would add the typed text as a new item.
    setInsertPolicy(NoInsert);
    setMaxVisibleItems(12);
    // An item wider than the list is cut at the list's edge: a name with its
    // code kept 100 blanks behind shows the name alone. The style's own menu
    // look would shorten it in the middle and show the code's end.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->setTextElideMode(Qt::ElideNone);
    // activated comes from the user's picks only, also when the selected row is picked again. The
    // selectionchanged handler may destroy the list, so self is tested before any member is read
    // for modified. An editable list raises modified from its line edit instead.
    connect(this, &QComboBox::activated, this, [this](int row) {
        QPointer<DropDownListBox> self(this);
        if (onSelectionChanged)
            raiseEvent(this, "selectionchanged", [&] { onSelectionChanged(row + 1); });
        if (self && !isEditable() && onModified)
            raiseEvent(this, "modified", onModified);
    });
}

void DropDownListBox::showPopup()
{
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    // Only a shown popup with a window of its own is moved; otherwise the geometry set below would
    // be that of the window holding the list.
    if (popup == window() || !popup->isVisible())
        return;
    QRect g = popup->geometry();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : g;
    // Limiting the width to the screen first keeps the upper bound of the clamp below from falling
    // under the lower one. On a screen from 0 to 1919 a list 200 wide starts at 1720 at the
    // latest.
    g.setWidth(std::min(width(), screen.width()));
    g.moveLeft(std::clamp(mapToGlobal(QPoint(0, 0)).x(), screen.left(), screen.right() + 1 - g.width()));
    popup->setGeometry(g);
}

void DropDownListBox::setSorted(bool on)
{
    m_sorted = on;
    if (!on || count() < 2)
        return;
    const QString current = currentText();
    const int was = currentIndex();
    const QSignalBlocker block(this);
    QList<std::pair<QString, QIcon>> items;
    for (int i = 0; i < count(); ++i)
        items.append({itemText(i), itemIcon(i)});
    // Stable, so items with equal texts stay in their order; each icon travels with its text.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return before(a.first, b.first); });
    clear();
    for (const auto& [t, icon] : items)
        QComboBox::addItem(icon, t);
    // The selection is found again by text, so among equal texts the first one becomes selected.
    setCurrentIndex(was < 0 ? -1 : findText(current, Qt::MatchExactly));
}

void DropDownListBox::setAllowEdit(bool on)
{
    if (on == isEditable())
        return;
    setEditable(on);
    // Qt makes a new line edit each time editing is switched on and deletes it when switched off,
    // so the filter and connections have to be set up again here.
    if (on) {
        lineEdit()->installEventFilter(this);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_userEdited = true; });
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (!m_userEdited)
                return;
            // Cleared before the handler runs: a handler that moves the focus can cause another
            // editingFinished, which must not raise modified twice.
            m_userEdited = false;
            if (onModified)
                raiseEvent(this, "modified", onModified);
        });
    }
}

// For a sorted list the index is ignored. Otherwise it is clamped: index 9 in a list of 3 gives
// row 3, the end.
int DropDownListBox::placeFor(const QString& text, int index) const
{
    if (m_sorted)
        return sortedRow(
            count(), [this](int r) { return itemText(r); }, text);
    return std::clamp(index - 1, 0, int(count()));
}

void DropDownListBox::insertRow(int row, const QString& text, int) { QComboBox::insertItem(row, text); }

int DropDownListBox::insertWithPicture(const QString& text, int index, int picture)
{
    const int row = placeFor(text, index);
    // Inserting into an empty list would select the item: lists start with none.
    const int was = currentIndex();
    const QSignalBlocker block(this);
    insertRow(row, text, picture);
    if (was < 0)
        setCurrentIndex(-1);
    return row + 1;
}

int DropDownListBox::addItem(const QString& text) { return insertWithPicture(text, count() + 1, 0); }

int DropDownListBox::insertItem(const QString& text, int index)
{
    if (index < 1)
        return -1;
    return insertWithPicture(text, index, 0);
}

int DropDownListBox::deleteItem(int index)
{
    if (index < 1 || index > count())
        return -1;
    const QSignalBlocker block(this);
    // Read before the removal, because Qt moves the current index when a row goes.
    const int was = currentIndex();
    removeItem(index - 1);
    // Removing the selected item leaves no item selected.
    if (was == index - 1)
        setCurrentIndex(-1);
    return count();
}

int DropDownListBox::findItem(const QString& text, int start) const
{
    return findFrom(
        count(), [this](int r) { return itemText(r); }, text, start);
}

int DropDownListBox::selectItem(const QString& text, int start)
{
    const int found = findItem(text, start);
    // No match passes 0 on, which clears the selection and returns 0 rather than findItem's -1.
    return selectItem(found > 0 ? found : 0);
}

int DropDownListBox::selectItem(int index)
{
    const QSignalBlocker block(this);
    if (index < 1 || index > count()) {
        setCurrentIndex(-1);
        return 0;
    }
    setCurrentIndex(index - 1);
    return index;
}

QString DropDownListBox::text(int index) const
{
    return index >= 1 && index <= count() ? itemText(index - 1) : QString();
}

void DropDownListBox::setText(const QString& text)
{
    if (isEditable()) {
        const QSignalBlocker block(this);
        const int row = findText(text, Qt::MatchFixedString);
        // Selecting the row writes the item's text into the edit, so the given text must be set
        // afterwards. With an item "ABC" and the text "abc", the row is selected and the edit
        // shows "abc".
        setCurrentIndex(row);
        setEditText(text);
        m_userEdited = false;
        return;
    }
    int row = -1;
    for (int r = 0; r < count() && row < 0; ++r)
        if (itemText(r).compare(text, Qt::CaseInsensitive) == 0)
            row = r;
    selectItem(row + 1);
}

int DropDownListBox::reset()
{
    const QSignalBlocker block(this);
    clear();
    return 1;
}

// Returns false when the handler has destroyed the list; the caller must then leave at once
// without touching a member.
bool DropDownListBox::raiseKey(QKeyEvent* event)
{
    if (!onKey)
        return true;
    const int code = virtualKeyCode(event);
    const int flags = keyFlags(event->modifiers());
    QPointer<DropDownListBox> self(this);
    raiseEvent(this, "ue_key", [&] { onKey(code, flags); });
    return bool(self);
}

void DropDownListBox::keyPressEvent(QKeyEvent* event)
{
    if (!isEditable() && !raiseKey(event))
        return;
    QComboBox::keyPressEvent(event);
}

bool DropDownListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (isEditable() && watched == lineEdit() && event->type() == QEvent::KeyPress) {
        // Reporting the event as handled keeps it from going on to a line edit that was destroyed
        // with its list.
        if (!raiseKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

// --- drop-down picture list box ---

DropDownPictureListBox::DropDownPictureListBox(QWidget* parent) : DropDownListBox(parent) {}

// Returns the 1-based number that addItem and insertItem take as pictureIndex. A picture that
// gives no icon is not stored and uses up no number.
int DropDownPictureListBox::addPicture(const QString& name)
{
    const QIcon icon = pictureIcon(name);
    if (icon.isNull())
        return -1;
    m_pictures << icon;
    return int(m_pictures.size());
}

int DropDownPictureListBox::addItem(const QString& text, int pictureIndex)
{
    return insertWithPicture(text, count() + 1, pictureIndex);
}

int DropDownPictureListBox::insertItem(const QString& text, int pictureIndex, int index)
{
    if (index < 1)
        return -1;
    return insertWithPicture(text, index, pictureIndex);
}

void DropDownPictureListBox::insertRow(int row, const QString& text, int picture)
{
    // An index without a picture shows none.
    const QIcon icon = picture >= 1 && picture <= m_pictures.size() ? m_pictures.at(picture - 1) : QIcon();
    QComboBox::insertItem(row, icon, text);
}

// --- list box ---

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Every method that raises m_codeChanges must lower it again on each way out, or the list
        // would never report a user's selection again.
        if (m_codeChanges == 0 && onSelectionChanged)
            raiseEvent(this, "selectionchanged", [&] { onSelectionChanged(currentRow() + 1); });
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (onDoubleClicked)
            raiseEvent(this, "doubleclicked", [&] { onDoubleClicked(row(item) + 1); });
    });
}

void ListBox::setSorted(bool on)
{
    m_sorted = on;
    if (!on)
        return;
    ++m_codeChanges;
    QList<QListWidgetItem*> items;
    // takeItem hands the items over to this function, and adding them back returns them to the
    // list. Since the list is emptied in between, no row is selected after sorting.
    while (count() > 0)
        items << takeItem(0);
    std::stable_sort(items.begin(), items.end(),
                     [](QListWidgetItem* a, QListWidgetItem* b) { return before(a->text(), b->text()); });
    for (QListWidgetItem* i : items)
        QListWidget::addItem(i);
    --m_codeChanges;
}

void ListBox::setMultiSelect(bool on) { setSelectionMode(on ? MultiSelection : SingleSelection); }

// Shares one Qt setting with setMultiSelect, so the last call wins: switching either off gives
// single selection even if the other was on.
void ListBox::setExtendedSelect(bool on) { setSelectionMode(on ? ExtendedSelection : SingleSelection); }

int ListBox::addItem(const QString& text) { return insertItem(text, count() + 1); }

int ListBox::insertItem(const QString& text, int index)
{
    if (index < 1)
        return -1;
    const int row = m_sorted ? sortedRow(
                        count(), [this](int r) { return item(r)->text(); }, text)
                             : std::clamp(index - 1, 0, int(count()));
    ++m_codeChanges;
    QListWidget::insertItem(row, text);
    --m_codeChanges;
    return row + 1;
}

int ListBox::deleteItem(int index)
{
    if (index < 1 || index > count())
        return -1;
    ++m_codeChanges;
    // takeItem gives up ownership, so the item has to be deleted here.
    delete takeItem(index - 1);
    --m_codeChanges;
    return count();
}

int ListBox::findItem(const QString& text, int start) const
{
    return findFrom(
        count(), [this](int r) { return item(r)->text(); }, text, start);
}

int ListBox::selectItem(const QString& text, int start)
{
    const int found = findItem(text, start);
    return selectItem(found > 0 ? found : 0);
}

int ListBox::selectItem(int index)
{
    ++m_codeChanges;
    int result = 0;
    if (index < 1 || index > count()) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        if (selectionMode() == SingleSelection)
            clearSelection();
        // Select adds the row to what is selected, which is why single selection is cleared first;
        // in the other modes the earlier selections stay.
        setCurrentRow(index - 1, QItemSelectionModel::Select);
        result = index;
    }
    --m_codeChanges;
    return result;
}

QString ListBox::text(int index) const { return index >= 1 && index <= count() ? item(index - 1)->text() : QString(); }

int ListBox::resetItems()
{
    ++m_codeChanges;
    clear();
    --m_codeChanges;
    return 1;
}

// With several rows selected this is the topmost one; the -1 for none makes selectedItem return an
// empty string.
int ListBox::selectedIndex() const
{
    for (int r = 0; r < count(); ++r)
        if (item(r)->isSelected())
            return r + 1;
    return -1;
}

QString ListBox::selectedItem() const { return text(selectedIndex()); }

int ListBox::totalSelected() const { return int(selectedItems().size()); }

int ListBox::state(int index) const
{
    if (index < 1 || index > count())
        return -1;
    return item(index - 1)->isSelected() ? 1 : 0;
}

int ListBox::setState(int index, bool on)
{
    if (index < 1 || index > count())
        return -1;
    ++m_codeChanges;
    // setSelected on an item does not deselect the others, so single selection is enforced here.
    if (on && selectionMode() == SingleSelection)
        clearSelection();
    item(index - 1)->setSelected(on);
    --m_codeChanges;
    return 1;
}

int ListBox::dirList(const QString& pattern)
{
    QString path = pattern;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Splits at the last slash: "data\*.txt" gives the folder "data" and the mask "*.txt", and
    // "data\" lists every file there.
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const QString folder = slash >= 0 ? path.left(slash) : QStringLiteral(".");
    const QString mask = slash >= 0 ? path.mid(slash + 1) : path;
    const QDir dir(resolvePath(folder));
    // Checked before the list is emptied, so a missing folder leaves the old items in place. A
    // folder without matching files empties the list and still returns 1.
    if (!dir.exists())
        return -1;
    resetItems();
    const QStringList names =
        dir.entryList({mask.isEmpty() ? QStringLiteral("*") : mask}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names)
        addItem(n);
    return 1;
}

} // namespace rt
