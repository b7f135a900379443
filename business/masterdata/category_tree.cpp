#include "business/masterdata/category_tree.h"

#include "business/masterdata/trim.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/treeview.h"

namespace bizcore {

const QString CategoryTree::kDictName = QStringLiteral("商品类别");

namespace {

rt::TreeViewItem categoryItem(const QString& code, const QString& name, bool children)
{
    rt::TreeViewItem item;
    item.label = name;
    item.data = rt::Value(code);
    item.children = children;
    item.pictureIndex = children ? 1 : 3;
    item.selectedPictureIndex = children ? 2 : 3;
    return item;
}

} // namespace

CategoryTree::CategoryTree(rt::TreeView& tree, rt::DataStore& type, rt::DataStore& type2)
    : m_tree(tree), m_type(type), m_type2(type2)
{
}

QString CategoryTree::childFilter(const QString& code)
{
    const qsizetype n = code.size();
    if (n == 0)
        return QStringLiteral("Len(Code) = 2");
    if (n % 2 != 0 || n >= 2 * kMaxLevel)
        return {};
    return QStringLiteral("Len(Code) = %1 AND Left(Code,%2) = %3").arg(n + 2).arg(n).arg(rt::quoteLiteral(code));
}

bool CategoryTree::hasChildren(const QString& code) const
{
    if (code.isEmpty())
        return m_type2.rowCount() > 0;
    const QString f = childFilter(code);
    return !f.isNull() && m_type2.find(f, 1, m_type2.rowCount()) > 0;
}

void CategoryTree::reload()
{
    for (rt::DataStore* ds : {&m_type, &m_type2}) {
        ds->setTransObject(rt::sqlca());
        ds->retrieve(rt::Value(kDictName));
    }
}

void CategoryTree::readAhead(rt::ReadAhead& ahead)
{
    // Both lists are the same read.
    for (rt::DataStore* ds : {&m_type, &m_type2}) {
        ds->setTransObject(rt::sqlca());
        ds->readAhead(ahead, {rt::Value(kDictName)});
    }
}

void CategoryTree::build()
{
    m_tree.deleteItem(0);
    if (m_tree.totalPictures() == 0) {
        for (const char* p : {"Custom039!", "Open!", "Center!"})
            m_tree.addPicture(QString::fromLatin1(p));
    }
    m_type.setFilter(QString());
    m_type.filter();
    reload();
    rt::TreeViewItem top = categoryItem(QString(), QString(), m_type.rowCount() > 0);
    top.pictureIndex = 1;
    top.selectedPictureIndex = 2;
    m_tree.onItemPopulate = [this](long h) { populate(h); };
    // Level 1 goes in by hand, which counts as populated: expanding the top
    // item later adds nothing.
    m_root = m_tree.insertItemLast(0, top);
    m_type.setFilter(childFilter(QString()));
    m_type.filter();
    for (int r = 1; r <= m_type.rowCount(); ++r)
        insert(m_root, bizcore::blankTrim(m_type.getItemString(r, QStringLiteral("code"))),
               bizcore::blankTrim(m_type.getItemString(r, QStringLiteral("name"))));
    m_tree.expandItem(m_root);
    m_tree.selectItem(m_root);
}

long CategoryTree::insert(long parent, const QString& code, const QString& name)
{
    return m_tree.insertItemLast(parent, categoryItem(code, name, hasChildren(code)));
}

void CategoryTree::populate(long handle)
{
    rt::TreeViewItem item;
    if (m_tree.getItem(handle, item) != 1)
        return;
    const QString parent = item.data.toString();
    if (parent.isEmpty())
        return;
    const QString f = childFilter(parent);
    if (f.isNull())
        return;
    m_type.setFilter(f);
    m_type.filter();
    for (int r = 1; r <= m_type.rowCount(); ++r)
        insert(handle, bizcore::blankTrim(m_type.getItemString(r, QStringLiteral("code"))),
               bizcore::blankTrim(m_type.getItemString(r, QStringLiteral("name"))));
}

QString CategoryTree::filterOf(long handle) const
{
    rt::TreeViewItem item;
    if (handle <= 0 || m_tree.getItem(handle, item) != 1)
        return {};
    const QString code = item.data.toString();
    if (code.isEmpty())
        return QStringLiteral("");
    const QString lit = rt::quoteLiteral(code);
    return QStringLiteral("(TypeCode = %1) OR (Left(TypeCode,%2) = %1)").arg(lit).arg(code.size());
}

void CategoryTree::clicked(long handle, rt::DataWindow& grid) const
{
    const QString f = filterOf(handle);
    if (f.isNull())
        return;
    grid.setFilter(f);
    grid.filter();
    if (grid.rowCount() > 0) {
        grid.setRow(1);
        grid.selectRow(0, false);
        grid.selectRow(1, true);
    }
}

QString CategoryTree::nextChildCode(const QString& parentCode) const
{
    const QString f = childFilter(parentCode);
    if (f.isNull())
        return {};
    // The numeric maximum of the level, not the last row: rows come in key
    // order, and a code like "0A" reads as no serial.
    int highest = 0;
    const int n = parentCode.size();
    for (int r = 1; r <= m_type2.rowCount(); ++r) {
        const QString code = bizcore::blankTrim(m_type2.getItemString(r, QStringLiteral("code")));
        if (code.size() != n + 2 || !code.startsWith(parentCode))
            continue;
        bool ok = false;
        const int serial = code.right(2).toInt(&ok);
        if (ok && serial > highest)
            highest = serial;
    }
    if (highest >= 99)
        return {};
    return parentCode + QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0'));
}

long CategoryTree::added(long parent, const QString& code, const QString& name)
{
    rt::TreeViewItem item;
    if (m_tree.getItem(parent, item) != 1)
        return 0;
    reload();
    const bool populated = item.expandedOnce || !item.children;
    if (!populated) {
        // Its first expansion reads the reloaded lists, the new row included.
        m_tree.expandItem(parent);
    } else {
        if (!item.children) {
            item.children = true;
            item.pictureIndex = 1;
            item.selectedPictureIndex = 2;
            item.expandedOnce = true;
            m_tree.setItem(parent, item);
        }
        m_tree.insertItemLast(parent, categoryItem(code, name, false));
        m_tree.expandItem(parent);
    }
    for (long h = m_tree.findItem(rt::TreeNavigation::ChildTreeItem, parent); h > 0;
         h = m_tree.findItem(rt::TreeNavigation::NextTreeItem, h)) {
        rt::TreeViewItem child;
        if (m_tree.getItem(h, child) == 1 && child.data.toString() == code)
            return h;
    }
    return 0;
}

void CategoryTree::renamed(long handle, const QString& name)
{
    rt::TreeViewItem item;
    if (m_tree.getItem(handle, item) != 1)
        return;
    item.label = name;
    m_tree.setItem(handle, item);
}

void CategoryTree::removed(long handle)
{
    const long parent = m_tree.findItem(rt::TreeNavigation::ParentTreeItem, handle);
    m_tree.deleteItem(handle);
    reload();
    // A parent left without sub-categories shows as a leaf again.
    rt::TreeViewItem p;
    if (parent > 0 && parent != m_root && m_tree.getItem(parent, p) == 1
        && m_tree.findItem(rt::TreeNavigation::ChildTreeItem, parent) <= 0) {
        p.children = false;
        p.pictureIndex = p.selectedPictureIndex = 3;
        m_tree.setItem(parent, p);
    }
}

} // namespace bizcore
