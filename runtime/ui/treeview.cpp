/*
 * Gives each QTreeWidgetItem a numeric handle and answers script calls in terms of it. The handle
 * sits in the item's data and also keys m_items, which holds what the widget item does not, so
 * both must be added and dropped together. Insertions all end in insertAt(), expansions by the
 * user or by code meet in populate(), and picture changes go through applyPicture(). Two counters
 * tell the signal handlers that a change comes from code: m_codeChanges silences selectionchanged,
 * and m_codeExpands picks how itempopulate is raised.
 */
#include "runtime/ui/treeview.h"

#include "runtime/core/textfile.h"
#include "runtime/ui/controls_p.h"
#include "runtime/ui/stockpictures.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>

namespace rt {

using detail::raiseEvent;

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(SingleSelection);
    // User and code expansions both arrive here; after expandItem() the item is already populated
    // and populate() returns at once.
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { populate(item, m_codeExpands > 0); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        // Both pictures are switched even when code moved the current item; only the event below
        // depends on m_codeChanges. Items already gone from m_items are skipped, since
        // applyPicture() would add an empty entry for them.
        if (before && m_items.contains(handleOf(before)))
            applyPicture(before, false);
        if (now && m_items.contains(handleOf(now)))
            applyPicture(now, true);
        if (m_codeChanges == 0 && onSelectionChanged) {
            const long oldHandle = before ? handleOf(before) : 0;
            const long newHandle = now ? handleOf(now) : 0;
            raiseEvent(this, "selectionchanged", [&] { onSelectionChanged(oldHandle, newHandle); });
        }
    });
}

int TreeView::addPicture(const QString& name)
{
    const QIcon icon = pictureIcon(name);
    if (icon.isNull())
        return -1;
    m_pictures << icon;
    // The size after appending is the 1-based index of the new picture, so the first one gets 1.
    return int(m_pictures.size());
}

QTreeWidgetItem* TreeView::itemOf(long handle) const
{
    const auto it = m_items.constFind(handle);
    return it == m_items.constEnd() ? nullptr : it->item;
}

long TreeView::handleOf(const QTreeWidgetItem* item) const { return item ? item->data(0, HandleRole).toLongLong() : 0; }

// Falls back to the normal picture when the item is not current or has no selected one. With three
// pictures, index 3 takes m_pictures.at(2), while 0 or 4 clears the icon. The handle must be in
// m_items, as operator[] would insert it.
void TreeView::applyPicture(QTreeWidgetItem* item, bool current)
{
    const State& s = m_items[handleOf(item)];
    const int index = current && s.selectedPicture > 0 ? s.selectedPicture : s.picture;
    item->setIcon(0, index >= 1 && index <= m_pictures.size() ? m_pictures.at(index - 1) : QIcon());
}

// An unknown parent gives -1 before anything is created or a handle used up. The state is
// registered before the item joins the tree, so that the handler triggered by setCurrentItem()
// finds it.
long TreeView::insertAt(long parent, int position, const TreeViewItem& data, bool sorted)
{
    QTreeWidgetItem* parentItem = nullptr;
    if (parent != 0) {
        parentItem = itemOf(parent);
        if (!parentItem)
            return -1;
    }
    const int count = parentItem ? parentItem->childCount() : topLevelItemCount();
    auto childAt = [&](int i) { return parentItem ? parentItem->child(i) : topLevelItem(i); };
    if (sorted) {
        position = 0;
        // Labels compare in small letters, and an equal label is passed over, so duplicates stay
        // in order of insertion: "B" put into a, b, c gets position 2. The scan supposes the
        // children are already sorted; it stops at the first greater one.
        while (position < count && gb2312Compare(childAt(position)->text(0).toLower(), data.label.toLower()) <= 0)
            ++position;
    }
    // insertItemLast() passes INT_MAX, which becomes count here.
    position = std::clamp(position, 0, count);

    auto* item = new QTreeWidgetItem;
    // Handles count up and are not reused after a deletion, so an old one cannot name a newer
    // item.
    const long handle = m_nextHandle++;
    item->setData(0, HandleRole, qlonglong(handle));
    item->setText(0, data.label);
    State s;
    s.item = item;
    s.data = data.data;
    s.picture = data.pictureIndex;
    s.selectedPicture = data.selectedPictureIndex;
    s.children = data.children;
    s.populated = data.expandedOnce;
    m_items.insert(handle, s);

    ++m_codeChanges;
    if (parentItem) {
        // Children inserted by a script count as populated: no itempopulate later.
        m_items[parent].populated = true;
        parentItem->insertChild(position, item);
    } else {
        insertTopLevelItem(position, item);
    }
    item->setChildIndicatorPolicy(data.children ? QTreeWidgetItem::ShowIndicator
                                                : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QFont f = item->font(0);
    f.setBold(data.bold);
    item->setFont(0, f);
    applyPicture(item, false);
    if (data.selected)
        setCurrentItem(item);
    --m_codeChanges;
    if (data.expanded)
        expandItem(handle);
    return handle;
}

long TreeView::insertItemLast(long parent, const TreeViewItem& item) { return insertAt(parent, INT_MAX, item, false); }

long TreeView::insertItemLast(long parent, const QString& label, int pictureIndex)
{
    TreeViewItem i;
    i.label = label;
    i.pictureIndex = pictureIndex;
    i.selectedPictureIndex = pictureIndex;
    return insertItemLast(parent, i);
}

long TreeView::insertItemFirst(long parent, const TreeViewItem& item) { return insertAt(parent, 0, item, false); }

long TreeView::insertItemFirst(long parent, const QString& label, int pictureIndex)
{
    TreeViewItem i;
    i.label = label;
    i.pictureIndex = pictureIndex;
    i.selectedPictureIndex = pictureIndex;
    return insertItemFirst(parent, i);
}

long TreeView::insertItemSort(long parent, const TreeViewItem& item) { return insertAt(parent, 0, item, true); }

long TreeView::insertItemSort(long parent, const QString& label, int pictureIndex)
{
    TreeViewItem i;
    i.label = label;
    i.pictureIndex = pictureIndex;
    i.selectedPictureIndex = pictureIndex;
    return insertItemSort(parent, i);
}

int TreeView::getItem(long handle, TreeViewItem& out) const
{
    const auto it = m_items.constFind(handle);
    if (it == m_items.constEnd())
        return -1;
    const QTreeWidgetItem* item = it->item;
    out.label = item->text(0);
    out.data = it->data;
    out.pictureIndex = it->picture;
    out.selectedPictureIndex = it->selectedPicture;
    out.children = it->children;
    out.selected = currentItem() == item;
    out.expanded = item->isExpanded();
    out.expandedOnce = it->populated;
    out.bold = item->font(0).bold();
    // Counts the item and its ancestors: a root item gives 1, its grandchild 3.
    int level = 1;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    out.level = level;
    out.itemHandle = handle;
    return 1;
}

int TreeView::setItem(long handle, const TreeViewItem& data)
{
    auto it = m_items.find(handle);
    if (it == m_items.end())
        return -1;
    QTreeWidgetItem* item = it->item;
    item->setText(0, data.label);
    it->data = data.data;
    it->picture = data.pictureIndex;
    it->selectedPicture = data.selectedPictureIndex;
    it->children = data.children;
    // Populated never goes back to false here, so writing back an item with expandedOnce unset
    // does not bring itempopulate again.
    it->populated = it->populated || data.expandedOnce;
    item->setChildIndicatorPolicy(data.children ? QTreeWidgetItem::ShowIndicator
                                                : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QFont f = item->font(0);
    f.setBold(data.bold);
    item->setFont(0, f);
    applyPicture(item, currentItem() == item);
    // Only selecting is acted on; selected = false leaves a current item current.
    if (data.selected && currentItem() != item)
        selectItem(handle);
    if (data.expanded != item->isExpanded())
        data.expanded ? expandItem(handle) : collapseItem(handle);
    return 1;
}

QString TreeView::label(long handle) const
{
    const QTreeWidgetItem* item = itemOf(handle);
    return item ? item->text(0) : QString();
}

// Root, current and first visible ignore handle; the others start from its item and give -1 when
// it names none. -1 also means that there is no item in that direction, as for the previous
// sibling of row 0.
long TreeView::findItem(TreeNavigation navigation, long handle) const
{
    QTreeWidgetItem* item = nullptr;
    if (navigation == TreeNavigation::RootTreeItem) {
        item = topLevelItem(0);
    } else if (navigation == TreeNavigation::CurrentTreeItem) {
        item = currentItem();
    } else if (navigation == TreeNavigation::FirstVisibleTreeItem) {
        item = itemAt(0, 0);
    } else {
        QTreeWidgetItem* from = itemOf(handle);
        if (!from)
            return -1;
        QTreeWidgetItem* parent = from->parent();
        const int row = parent ? parent->indexOfChild(from) : indexOfTopLevelItem(from);
        auto sibling = [&](int r) -> QTreeWidgetItem* {
            const int n = parent ? parent->childCount() : topLevelItemCount();
            if (r < 0 || r >= n)
                return nullptr;
            return parent ? parent->child(r) : topLevelItem(r);
        };
        switch (navigation) {
        case TreeNavigation::NextTreeItem: item = sibling(row + 1); break;
        case TreeNavigation::PreviousTreeItem: item = sibling(row - 1); break;
        case TreeNavigation::ParentTreeItem: item = parent; break;
        case TreeNavigation::ChildTreeItem: item = from->childCount() > 0 ? from->child(0) : nullptr; break;
        case TreeNavigation::NextVisibleTreeItem: item = itemBelow(from); break;
        case TreeNavigation::PreviousVisibleTreeItem: item = itemAbove(from); break;
        default: break;
        }
    }
    return item ? handleOf(item) : -1;
}

// Marks the item even when it lacks the children flag or no handler is set, so that setting either
// later brings no event for it.
void TreeView::populate(QTreeWidgetItem* item, bool fromCode)
{
    const long handle = handleOf(item);
    auto it = m_items.find(handle);
    if (it == m_items.end() || it->populated)
        return;
    it->populated = true; // before the handler: an expand inside it must not populate again
    if (!it->children || !onItemPopulate)
        return;
    QPointer<TreeView> self(this);
    auto run = [&] { onItemPopulate(handle); };
    if (fromCode)
        detail::raiseEventFromCode(this, "itempopulate", run);
    else
        raiseEvent(this, "itempopulate", run);
    // The handler may have destroyed the tree or deleted the item; hence the check here and the
    // new lookup by handle below.
    if (!self)
        return;
    // Nothing came: the expander goes.
    if (QTreeWidgetItem* still = itemOf(handle); still && still->childCount() == 0)
        still->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

int TreeView::expandItem(long handle)
{
    QTreeWidgetItem* item = itemOf(handle);
    if (!item)
        return -1;
    // Counted rather than flagged, since an itempopulate handler may itself call expandItem().
    ++m_codeExpands;
    // Populate first, so that the children are there when it opens.
    populate(item, true);
    // The handler may have deleted the item, so the old pointer is not used again.
    if (QTreeWidgetItem* still = itemOf(handle))
        still->setExpanded(true);
    --m_codeExpands;
    return itemOf(handle) ? 1 : -1;
}

int TreeView::collapseItem(long handle)
{
    QTreeWidgetItem* item = itemOf(handle);
    if (!item)
        return -1;
    item->setExpanded(false);
    return 1;
}

int TreeView::selectItem(long handle)
{
    QTreeWidgetItem* item = itemOf(handle);
    if (!item)
        return -1;
    ++m_codeChanges;
    setCurrentItem(item);
    scrollToItem(item);
    --m_codeChanges;
    return 1;
}

// Takes a whole subtree out of m_items, children first. It reads the handle from each item, so it
// has to run before the items are deleted.
void TreeView::forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    m_items.remove(handleOf(item));
}

int TreeView::deleteItem(long handle)
{
    ++m_codeChanges;
    if (handle == 0) {
        setCurrentItem(nullptr);
        m_items.clear();
        clear();
        --m_codeChanges;
        return 1;
    }
    QTreeWidgetItem* item = itemOf(handle);
    if (!item) {
        --m_codeChanges;
        return -1;
    }
    // Move the current item off the subtree while its items still stand.
    for (QTreeWidgetItem* c = currentItem(); c; c = c->parent())
        if (c == item) {
            setCurrentItem(nullptr);
            break;
        }
    forget(item);
    delete item;
    --m_codeChanges;
    return 1;
}

void TreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class may set off script handlers, which may destroy the tree; self tells.
    QPointer<TreeView> self(this);
    QTreeWidget::mouseReleaseEvent(event);
    if (!self)
        return;
    const long handle = handleOf(itemAt(event->position().toPoint()));
    if (event->button() == Qt::LeftButton && onClicked)
        raiseEvent(this, "clicked", [&] { onClicked(handle); });
    else if (event->button() == Qt::RightButton && onRightClicked)
        raiseEvent(this, "rightclicked", [&] { onRightClicked(handle); });
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Looked up before the base class runs, as a double-click may expand or collapse items and the
    // handlers it sets off may change the tree.
    const long handle = handleOf(itemAt(event->position().toPoint()));
    QPointer<TreeView> self(this);
    QTreeWidget::mouseDoubleClickEvent(event);
    if (self && event->button() == Qt::LeftButton && onDoubleClicked)
        raiseEvent(this, "doubleclicked", [&] { onDoubleClicked(handle); });
}

} // namespace rt
