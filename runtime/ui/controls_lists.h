#pragma once

#include <QComboBox>
#include <QIcon>
#include <QListWidget>
#include <functional>

namespace rt {

// The lists of the runtime count items from 1. Their item functions answer
// as the runtime's do: addItem and insertItem the position the item went to,
// deleteItem the items left (-1 for no such item), findItem the first item
// after start whose text begins with the text (ignoring case; -1 for none),
// selectItem the selected position (0 when nothing matched: the selection is
// then cleared), text(i) "" past the end. A sorted list keeps its items in
// order whatever insertItem is told; an unsorted one keeps insertion order.
// Selecting from code raises no selectionchanged.

// Drop-down list box. Without allowEdit the user can only pick an item, and
// setting text selects the item of that text.
class DropDownListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownListBox(QWidget* parent = nullptr);

    void setSorted(bool on);
    bool sorted() const { return m_sorted; }
    void setAllowEdit(bool on);
    bool allowEdit() const { return isEditable(); }

    int addItem(const QString& text);
    int insertItem(const QString& text, int index);
    int deleteItem(int index);
    int findItem(const QString& text, int start = 0) const;
    int selectItem(const QString& text, int start = 0);
    int selectItem(int index);
    QString text(int index) const;
    QString text() const { return currentText(); }
    void setText(const QString& text);
    int totalItems() const { return count(); }
    int reset();
    // The selected position; -1 when none.
    int selectedIndex() const { return currentIndex() >= 0 ? currentIndex() + 1 : -1; }

    // The list drops as wide as the box and inside the screen, an item
    // longer than the box cut at its edge (a code kept 100 blanks behind
    // a name would else widen it past the screen's edge).
    void showPopup() override;

    std::function<void(int index)> onSelectionChanged;
    std::function<void()> onModified;
    std::function<void(int key, int keyflags)> onKey;

protected:
    // Where an item of text goes; index is the position asked for (1-based).
    int placeFor(const QString& text, int index) const;
    // Inserts at a 0-based row; overridden for pictures.
    virtual void insertRow(int row, const QString& text, int picture);
    int insertWithPicture(const QString& text, int index, int picture);
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool raiseKey(QKeyEvent* event);
    bool m_sorted = false;
    bool m_userEdited = false;
};

// Drop-down list with a picture per item: pictures are added to the list's
// picture list (stock names or files) and items name them by 1-based index.
class DropDownPictureListBox : public DropDownListBox {
    Q_OBJECT
public:
    explicit DropDownPictureListBox(QWidget* parent = nullptr);

    // Adds a picture; its index, or -1 when the picture cannot be found.
    int addPicture(const QString& name);
    int totalPictures() const { return int(m_pictures.size()); }
    using DropDownListBox::addItem;
    using DropDownListBox::insertItem;
    int addItem(const QString& text, int pictureIndex);
    int insertItem(const QString& text, int pictureIndex, int index);

protected:
    void insertRow(int row, const QString& text, int picture) override;

private:
    QList<QIcon> m_pictures;
};

// List box: single or multiple selection.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    void setSorted(bool on);
    bool sorted() const { return m_sorted; }
    // Multi-select: a click toggles an item; extended select: Shift/Ctrl clicks.
    void setMultiSelect(bool on);
    bool multiSelect() const { return selectionMode() == MultiSelection; }
    void setExtendedSelect(bool on);

    int addItem(const QString& text);
    int insertItem(const QString& text, int index);
    int deleteItem(int index);
    int findItem(const QString& text, int start = 0) const;
    int selectItem(const QString& text, int start = 0);
    int selectItem(int index);
    QString text(int index) const;
    int totalItems() const { return count(); }
    // The runtime's reset (Qt's views have their own reset()).
    int resetItems();
    // The first selected position; -1 when none.
    int selectedIndex() const;
    QString selectedItem() const;
    int totalSelected() const;
    // 1 selected, 0 not, -1 no such item.
    int state(int index) const;
    // Selects (on) or clears one item without touching the others; 1, or -1.
    int setState(int index, bool on);
    // Fills the list with the names of the files that match pattern
    // ("BillFile/*.txt", below the program folder): normal and read-only
    // files, no folders. 1, or -1 when the folder is missing.
    int dirList(const QString& pattern);

    std::function<void(int index)> onSelectionChanged;
    std::function<void(int index)> onDoubleClicked;

private:
    bool m_sorted = false;
    int m_codeChanges = 0;
};

} // namespace rt
