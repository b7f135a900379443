/*
 * Turns a table of control rows into live widgets under one parent and hands them out by name. One
 * pass over the rows finds or makes each widget, then gives it its place, name, font, colours and
 * flags; the Tab chain is linked only afterwards, when the widgets exist. Lookups go through the
 * name map filled in that pass and check the widget's class before a caller's pointer is set.
 * Faults in the table or in a lookup end in one throwing function.
 */
#include "runtime/ui/controltable.h"

#include "runtime/core/error.h"
#include "runtime/core/paths.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/treeview.h"
#include "runtime/ui/webbrowser.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

namespace rt {

namespace {

using namespace ctl;

// Decides which kinds are given the row's font. A kind not listed falls to the default and gets
// one, so a new kind without text has to be added here.
bool showsText(Kind kind)
{
    switch (kind) {
    // Qualified because the using directive also brings rt::PictureButton, the class, into view,
    // and the bare name would be ambiguous.
    case ctl::PictureButton:
    case Picture:
    case Grid:
    case Line:
    case Plain:
    case Page:
    case Progress: return false;
    default: return true;
    }
}

Qt::Alignment horizontal(unsigned flags)
{
    return (flags & AlignRight) ? Qt::AlignRight : (flags & AlignCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Makes the bare widget and applies the flags that belong to its kind; flags of other kinds are
// ignored. The constructor of ControlSet adds name, geometry, font and the common flags.
QWidget* make(const ControlRow& row, QWidget* parent, const QString& text)
{
    const unsigned f = row.flags;
    switch (row.kind) {
    case Text: {
        auto* t = new StaticText(text, parent);
        if (f & (AlignRight | AlignCenter))
            t->setAlignmentKind((f & AlignRight) ? StaticText::Alignment::Right : StaticText::Alignment::Center);
        t->setWordWrap(f & WordWrap);
        return t;
    }
    // The text is the content of an Edit but the mask of a Masked row, which takes it in its
    // constructor and starts without content from the table.
    case Edit:
    case Masked: {
        SingleLineEdit* e = row.kind == Masked ? new MaskedEdit(text, parent) : new SingleLineEdit(parent);
        if (row.kind == Edit)
            e->setText(text);
        else if (f & AllowNegative)
            static_cast<MaskedEdit*>(e)->setAllowNegative(true);
        if (f & SelectOnFocus)
            e->setSelectOnFocus(true); // a masked edit selects on focus anyway
        e->setDisplayOnly(f & DisplayOnly);
        if (f & Password)
            e->setEchoMode(QLineEdit::Password);
        // setAlignment replaces both directions at once, so the vertical centring has to be given
        // again with the horizontal part.
        if (f & (AlignRight | AlignCenter))
            e->setAlignment(horizontal(f) | Qt::AlignVCenter);
        if (f & NoFrame)
            e->setFrame(false);
        return e;
    }
    case Spin: {
        auto* s = new MaskedSpinEdit(text, parent);
        if (f & AllowNegative)
            s->setAllowNegative(true);
        s->setReadOnly(f & DisplayOnly);
        return s;
    }
    case MultiEdit: {
        auto* e = new MultiLineEdit(parent);
        e->setText(text);
        e->setDisplayOnly(f & DisplayOnly);
        if (f & NoVScroll)
            e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (f & NoHScroll)
            e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return e;
    }
    case DropDown:
    case PictureDropDown: {
        DropDownListBox* d = row.kind == DropDown ? new DropDownListBox(parent) : new DropDownPictureListBox(parent);
        d->setSorted(f & Sorted);
        return d;
    }
    case List: {
        auto* l = new ListBox(parent);
        l->setSorted(f & Sorted);
        return l;
    }
    case Button: {
        auto* b = new CommandButton(text, parent);
        // Keeps Enter in a dialog from pressing this button merely because it has the focus or
        // comes first.
        b->setAutoDefault(false);
        return b;
    }
    case ctl::PictureButton: {
        auto* b = new rt::PictureButton(text, parent);
        b->setAutoDefault(false);
        return b;
    }
    case Check: {
        auto* c = new CheckBox(text, parent);
        c->setChecked(f & Checked);
        return c;
    }
    case Radio: {
        auto* r = new RadioButton(text, parent);
        r->setChecked(f & Checked);
        return r;
    }
    case Group: return new GroupBox(text, parent);
    case Tab: return new TabControl(parent);
    case Tree: return new TreeView(parent);
    case Picture: {
        auto* p = new StaticText(QString(), parent);
        QPixmap pm;
        const QString path = text.isEmpty() ? QString() : resolvePath(text);
        // A picture that is missing or does not load raises no error: the control stays, empty,
        // and can still be bound.
        if (!path.isEmpty() && QFileInfo::exists(path) && pm.load(path)) {
            p->setPixmap(pm);
            p->setScaledContents(true);
        }
        return p;
    }
    case Grid: {
        // The parent is given before the layout: setDataObject looks up the parent chain for the
        // owning window to decide whether the layout hook runs now or later.
        auto* dw = new DataWindow(parent);
        if (!text.isEmpty())
            dw->setDataObject(text);
        if (f & EnterNextColumn)
            dw->setEnterAction(DataWindow::EnterAction::NextColumn);
        if (f & NoVScroll)
            dw->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (f & NoHScroll)
            dw->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (f & NoFrame)
            dw->setFrameShape(QFrame::NoFrame);
        return dw;
    }
    case Date: return new DatePicker(parent);
    case Progress: return new ProgressBar(parent);
    case Line: {
        auto* l = new QFrame(parent);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow((f & FlatLine) ? QFrame::Plain : QFrame::Sunken);
        return l;
    }
    case Browser: return new WebBrowser(parent);
    case Plain:
    case Page: return new QWidget(parent);
    }
    return nullptr;
}

} // namespace

// The window serves only to name errors; the widgets go under parent. In a window's constructor
// metaObject() answers for the class whose constructor is running.
ControlSet::ControlSet(QWidget* window, QWidget* parent, std::span<const ControlRow> rows, const ControlStyle& style)
    : m_window(window ? QString::fromLatin1(window->metaObject()->className()) : QString())
{
    TabControl* tabs = nullptr;
    QList<std::pair<int, QWidget*>> order;
    for (const ControlRow& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        if (m_byName.contains(name))
            fail(QStringLiteral("控件 %1 在表中出现两次").arg(name));
        const QString text = QString::fromUtf8(row.text ? row.text : "");
        QWidget* w = nullptr;
        if (row.flags & Inherited) {
            // Direct children only: a control of the same name deeper down, on a tab page for
            // instance, is not found.
            w = parent->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
            if (!w)
                fail(QStringLiteral("没有控件 %1").arg(name));
            if (auto* t = row.kind == Text ? qobject_cast<StaticText*>(w) : nullptr) {
                if (!text.isEmpty())
                    t->setText(text);
                if (row.flags & (AlignLeft | AlignRight | AlignCenter))
                    t->setAlignmentKind((row.flags & AlignRight)        ? StaticText::Alignment::Right
                                            : (row.flags & AlignCenter) ? StaticText::Alignment::Center
                                                                        : StaticText::Alignment::Left);
            }
            // Passed on unconditionally, so an inherited row must state its full geometry; fields
            // left out go in as 0.
            setGeometryUnits(w, row.x, row.y, row.width, row.height);
        } else if (row.kind == Page) {
            if (!tabs)
                fail(QStringLiteral("页 %1 之前没有标签控件").arg(name));
            // A page's x, y, width and height are not read, but its font, colours and flags below
            // are.
            w = new QWidget;
            tabs->addPage(text, w);
        } else {
            w = make(row, parent, text);
            setGeometryUnits(w, row.x, row.y, row.width, row.height);
        }
        // With rows Tab a, Page p, Tab b, Page q, p goes to a and q to b. An inherited Tab row
        // counts too.
        if (row.kind == Tab)
            tabs = static_cast<TabControl*>(w);
        // Later tables find their inherited controls by this name.
        w->setObjectName(name);
        // Inherited controls are refonted too unless KeepFont is set. The size goes in negated:
        // points 0 with the default style gives -9.
        if (showsText(row.kind) && !(row.flags & KeepFont))
            setControlFont(w, QString::fromUtf8(row.face ? row.face : style.face),
                           -(row.points ? row.points : style.points), row.weight, row.flags & Italic,
                           row.flags & Underline);
        // After the font: the look underlines it.
        if ((row.flags & LinkLook) && row.kind == Text)
            static_cast<StaticText*>(w)->setLinkLook(true);
        // 0 is a colour code like others; only negative values leave the colour alone.
        if (row.textColour >= 0)
            setTextColorCode(w, row.textColour);
        if (row.backColour >= 0)
            setBackColorCode(w, row.backColour);
        if (row.flags & Disabled)
            w->setEnabled(false);
        if (row.flags & ClickFocus)
            w->setFocusPolicy(Qt::ClickFocus);
        // Comes after ClickFocus, so NoFocus wins when a row has both.
        if (row.flags & NoFocus)
            w->setFocusPolicy(Qt::NoFocus);
        if (row.flags & Transparent)
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // An explicit hide() lasts: showing the parent later does not bring the control up.
        if (row.flags & Hidden)
            w->hide();
        if (row.tab > 0)
            order.append({row.tab, w});
        m_controls.append(w);
        m_byName.insert(name, w);
    }
    // Stable, so equal values keep row order: a 20, b 10, c 10 becomes b, c, a, linked below as b
    // to c and c to a. Fewer than two entries link nothing.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1).second, order.at(i).second);
}

QWidget* ControlSet::control(const char* name) const
{
    QWidget* w = m_byName.value(QString::fromLatin1(name));
    if (!w)
        fail(QStringLiteral("没有控件 %1").arg(QString::fromLatin1(name)));
    return w;
}

QWidget* ControlSet::take(const char* name, const QMetaObject& type) const
{
    QWidget* w = control(name);
    // A derived class passes, so a PictureDropDown row can be bound to a DropDownListBox member.
    // The static_cast in bind relies on this check.
    if (!w->metaObject()->inherits(&type))
        fail(QStringLiteral("控件 %1 是 %2，不是 %3")
                 .arg(QString::fromLatin1(name), QString::fromLatin1(w->metaObject()->className()),
                      QString::fromLatin1(type.className())));
    return w;
}

void ControlSet::fail(const QString& what) const
{
    // m_window is set in the constructor's initialiser list, so it is ready for faults found while
    // the rows are read.
    throw RuntimeError(QStringLiteral("%1：%2").arg(m_window, what), RuntimeError::NullObject);
}

} // namespace rt
