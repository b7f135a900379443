#pragma once

// The template being designed, without any window: its layout as stored
// (real bands, y inside the band), the selection, the designer's own
// clipboard, the undo record and the modified flag. Every change is one
// step, applied whole or not at all; a refused step changes nothing and is
// reported under the action's title with the engine's explanation.

#include "designer/model/bands.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

namespace designer {

// One atomic change of the layout and what it takes to reverse it.
struct Step {
    enum class Kind { Modify, Position, Reinsert };
    Kind kind = Kind::Modify;
    QString command;        // Modify: a modify command
    QString object;         // Position: the object
    QString band;           // Position: its band
    bool toFront = true;    // Position: front or back of the stacking order
    rt::LayoutObject saved; // Reinsert: the object as it stood
    int index = 0;          // Reinsert: its place in the stacking order

    static Step modify(const QString& command);
    static Step position(const QString& object, const QString& band, bool toFront);
    static Step reinsert(const rt::LayoutObject& object, int index);
};

// Action labels of the undo record (followed by the object's name).
namespace actions {
inline const QString Cut = QStringLiteral("剪切对象");
inline const QString Paste = QStringLiteral("粘贴对象");
inline const QString Delete = QStringLiteral("删除对象");
} // namespace actions

// Titles a refusal is reported under.
namespace titles {
inline const QString Cut = QStringLiteral("剪切对象发生错误");
inline const QString Paste = QStringLiteral("粘贴对象");
inline const QString Delete = QStringLiteral("删除对象发生错误");
inline const QString Undo = QStringLiteral("恢复对象失败");
inline const QString BandMove = QStringLiteral("带区移动");
inline const QString GroupMove = QStringLiteral("移动多选对象结束");
inline const QString LineMove = QStringLiteral("移动线结束");
inline const QString Resize = QStringLiteral("改变对象大小");
inline const QString Default = QStringLiteral("系统提示");
} // namespace titles

class Document {
public:
    struct UndoEntry {
        QString action; // label + object name
        Step inverse;
    };
    static constexpr int MaxUndo = 40;

    // Shows a refusal: the title and the text (f_get_err of the command and
    // the engine's error, or the error itself when it names no column).
    using Refusal = std::function<void(const QString& title, const QString& text)>;
    void setRefusalHandler(Refusal r) { m_refusal = std::move(r); }
    const Refusal& refusalHandler() const { return m_refusal; }

    // Takes a layout text as the template's stored one; false (and the
    // reason) when it does not parse. The selection starts empty; clipboard
    // and undo record stay with the designer.
    bool load(const QString& text, QString* error = nullptr);
    bool isLoaded() const { return m_loadedOk; }
    const rt::Layout& layout() const { return m_layout; }
    const QString& loadedText() const { return m_loadedText; }
    // The band records of the layout as it stands now.
    const QList<BandRecord>& bands() const { return m_bands; }

    // Counts the changes of the layout (a view redraws when it moves).
    int revision() const { return m_revision; }
    bool isModified() const { return m_modified; }
    void setModified(bool m) { m_modified = m; }

    // Applies one step; false, with nothing changed and the refusal shown
    // under title, when the layout refuses it.
    bool apply(const Step& step, const QString& title = titles::Default);
    // A step that the undo record can take back: applied, then recorded
    // (only when it was applied).
    bool applyUndoable(const Step& step, const QString& title, const QString& action, const Step& inverse);

    // ---- selection: names in the order they were selected ----
    const QStringList& selection() const { return m_selection; }
    void setSelection(const QStringList& names);
    void select(const QString& name); // the only selected object
    void addToSelection(const QString& name);
    void removeFromSelection(const QString& name);
    void clearSelection() { m_selection.clear(); }
    bool isSelected(const QString& name) const { return m_selection.contains(name, Qt::CaseInsensitive); }
    void selectAll();

    // ---- clipboard: create statements ----
    const QStringList& clipboard() const { return m_clipboard; }
    bool clipboardHasEntry() const;
    void copy();
    void cut();
    // Creates the clipboard's objects again where they were copied; a taken
    // name gets "_" and a number from random() (1 to 32765) until free.
    void paste(const std::function<int()>& random);
    void deleteSelection();

    // ---- undo ----
    const QList<UndoEntry>& undoRecord() const { return m_undo; }
    QString lastUndoAction() const { return m_undo.isEmpty() ? QString() : m_undo.last().action; }
    void pushUndo(const QString& action, const Step& inverse);
    // Takes the newest entry back; false when there is none. The entry goes
    // whether or not its inverse was accepted.
    bool undo();
    // More than 40 entries: the 20 oldest go.
    void trimUndo();

    // ---- adding: each one step, recorded once applied ----
    // Expressions given to the layout are checked by this (a refused one
    // refuses its step); it stays through loads.
    void setExpressionChecker(rt::Layout::ExpressionChecker c);
    // One object of a plain kind where the page shows point (band and y
    // inside it), under a free name; then the only selected one. The name,
    // or "" when nothing was made (refused, or a total without its column).
    QString addObject(const QString& kind, QPoint point, const std::function<int()>& random);
    struct ColumnChoice {
        QString name;
        int id = 0;
    };
    // Data columns in a row from point (the first 300 to its right), named
    // after their columns; an undo entry each; they become the selection.
    QStringList addColumns(const QList<ColumnChoice>& columns, QPoint point, const std::function<int()>& random);
    // An object made and completed in one step (a computed field with its
    // expression, a picture with its file): the create statement, then the
    // change command; recorded under label + its final name.
    bool addCompleted(const QString& statement, const QString& change, const QString& name, const QString& finalName,
                      const QString& label);

    // An edit of a copy of the layout applied whole, or refused whole (its
    // error, from command, shown under title). Not recorded for undo.
    bool applyEdit(const std::function<QString(rt::Layout&)>& edit, const QString& title, const QString& command);
    // After a rename: the selection and the undo record name the object
    // by its new name.
    void followRename(const QString& from, const QString& to);

    // ---- groups: not undone ----
    // An innermost level by these columns; its level, or 0 (refused).
    int addGroup(const QStringList& by);
    bool removeGroup(int level);

    // ---- arranging ----
    void bringToFront(bool front);
    bool move(const QStringList& names, int dx, int dy, const QString& title);
    bool setBandHeight(const QString& band, int height);

    // ---- saving ----
    // What a save stores: the layout with t_right, l_left and l_right moved
    // from the header into the foreground; the loaded text itself when that
    // equals the loaded layout.
    QString textToSave() const;
    // After a save: the stored text is the one a later save compares with.
    void markSaved(const QString& storedText);

private:
    void refuse(const QString& title, const QString& command, const QString& error);
    void changed();

    rt::Layout m_layout;
    rt::Layout m_loaded;
    QString m_loadedText;
    bool m_loadedOk = false;
    QList<BandRecord> m_bands;
    bool m_modified = false;
    int m_revision = 0;
    QStringList m_selection;
    QStringList m_clipboard;
    QList<UndoEntry> m_undo;
    Refusal m_refusal;
    rt::Layout::ExpressionChecker m_checker;
};

// The name a create statement gives ("" when none).
QString statementName(const QString& statement);

} // namespace designer
