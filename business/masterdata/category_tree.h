#pragma once

#include <QString>

namespace rt {
class DataStore;
class DataWindow;
class ReadAhead;
class TreeView;
} // namespace rt

namespace bizcore {

// The product categories as a lazy tree: the top item (all products) and
// level 1 when the window opens, each deeper level on the first expansion of
// its parent, all from two copies of the category list (dw_dict retrieved
// with "商品类别"): `type` is filtered to the level being built, `type2`
// never, and only tells whether a category has sub-categories. A category
// code has 2, 4, 6 or 8 characters; a child's code is its parent's plus two.
// The tree never reads the database itself except through those two lists.
class CategoryTree {
public:
    static const QString kDictName; // "商品类别"
    static constexpr int kMaxLevel = 4;

    CategoryTree(rt::TreeView& tree, rt::DataStore& type, rt::DataStore& type2);

    // Loads both lists and puts the top item and level 1 into the tree; wires
    // the tree's populate event.
    void build();
    // build()'s read, sent ahead with the opening's others.
    void readAhead(rt::ReadAhead& ahead);
    // The children of an item, the first time it expands.
    void populate(long handle);
    // The filter a click on an item sets on a product grid over TypeCode:
    // "" for the top item; a null QString when the handle names no item.
    QString filterOf(long handle) const;
    // A click: sets that filter on the grid and, when rows show, makes row 1
    // current and the only highlighted one.
    void clicked(long handle, rt::DataWindow& grid) const;

    // The filter of the children of code (for its length), or a null QString
    // for a level-4 or odd code.
    static QString childFilter(const QString& code);
    bool hasChildren(const QString& code) const;

    // --- maintenance ---
    // The code a new sub-category of parentCode gets: the highest numeric
    // serial of its level plus 1, two digits. Empty when the parent is at the
    // last level or its serials are used up (99).
    QString nextChildCode(const QString& parentCode) const;
    // After the category row was written: the item appears once below the
    // parent (a parent not populated yet is populated from the reloaded
    // lists instead). The new item's handle, or 0.
    long added(long parent, const QString& code, const QString& name);
    void renamed(long handle, const QString& name);
    // After the row was deleted: the item goes, the lists are reloaded.
    void removed(long handle);
    void reload();

    rt::TreeView& tree() { return m_tree; }
    long root() const { return m_root; }

private:
    long insert(long parent, const QString& code, const QString& name);

    rt::TreeView& m_tree;
    rt::DataStore& m_type;
    rt::DataStore& m_type2;
    long m_root = 0;
};

} // namespace bizcore
