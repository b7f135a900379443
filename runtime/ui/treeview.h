#pragma once

#include "runtime/core/value.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>
#include <functional>

namespace rt {

// One item of a tree view as scripts read and write it.
struct TreeViewItem {
    QString label;
    Value data;
    int pictureIndex = 0;         // into the tree's picture list, from 1; 0 none
    int selectedPictureIndex = 0; // shown while the item is current; 0: pictureIndex
    bool children = false;        // has children: the item shows an expander and is populated on first expansion
    bool selected = false;
    bool expanded = false;
    bool expandedOnce = false; // populated (itempopulate has run or was not needed)
    bool bold = false;
    int level = 0;       // read only: 1 for the root level
    long itemHandle = 0; // read only
};

// How findItem moves from an item.
enum class TreeNavigation {
    RootTreeItem,     // the first item of the root level
    NextTreeItem,     // the next sibling
    PreviousTreeItem, // the previous sibling
    ParentTreeItem,
    ChildTreeItem, // the first child
    CurrentTreeItem,
    FirstVisibleTreeItem,
    NextVisibleTreeItem,
    PreviousVisibleTreeItem,
};

// Tree view with item handles. A handle (from 1) names an item until the item
// is deleted; every function answers -1 for a handle that names none, and
// parent 0 is the root level. An item with the children flag is populated
// lazily: the first time it expands (by the user or expandItem) the tree
// raises itempopulate(handle) once, and never again for that item.
// Selecting from code raises no selectionchanged.
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

    // Adds a picture to the picture list (stock name or file); its index, or -1.
    int addPicture(const QString& name);
    int totalPictures() const { return int(m_pictures.size()); }
    // The picture mask colour of the list (536870912: the pictures' own transparency).
    void setPictureMaskColor(qint64 code) { m_maskColor = code; }

    long insertItemLast(long parent, const TreeViewItem& item);
    long insertItemLast(long parent, const QString& label, int pictureIndex);
    long insertItemFirst(long parent, const TreeViewItem& item);
    long insertItemFirst(long parent, const QString& label, int pictureIndex);
    // Among the parent's children in label order.
    long insertItemSort(long parent, const TreeViewItem& item);
    long insertItemSort(long parent, const QString& label, int pictureIndex);

    int getItem(long handle, TreeViewItem& item) const;
    int setItem(long handle, const TreeViewItem& item);
    // Label of an item ("" for none).
    QString label(long handle) const;
    long findItem(TreeNavigation navigation, long handle) const;
    int expandItem(long handle);
    int collapseItem(long handle);
    int selectItem(long handle);
    // Deletes the item and its subtree; handle 0 deletes every item.
    int deleteItem(long handle);
    int totalItems() const { return int(m_items.size()); }

    std::function<void(long oldHandle, long newHandle)> onSelectionChanged;
    std::function<void(long handle)> onItemPopulate;
    // 0 when the click was over empty space.
    std::function<void(long handle)> onClicked;
    std::function<void(long handle)> onDoubleClicked;
    std::function<void(long handle)> onRightClicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum Role { HandleRole = Qt::UserRole + 1, DataRole };
    struct State {
        QTreeWidgetItem* item = nullptr;
        Value data;
        int picture = 0;
        int selectedPicture = 0;
        bool children = false;
        bool populated = false;
    };

    long insertAt(long parent, int position, const TreeViewItem& item, bool sorted);
    QTreeWidgetItem* itemOf(long handle) const;
    long handleOf(const QTreeWidgetItem* item) const;
    void populate(QTreeWidgetItem* item, bool fromCode);
    void applyPicture(QTreeWidgetItem* item, bool current);
    void forget(QTreeWidgetItem* item);

    QList<QIcon> m_pictures;
    QHash<long, State> m_items;
    long m_nextHandle = 1;
    qint64 m_maskColor = 536870912;
    int m_codeChanges = 0;
    int m_codeExpands = 0;
};

} // namespace rt
