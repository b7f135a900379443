#include "runtime/ui/menu.h"

#include "runtime/app/classregistry.h"
#include "runtime/core/error.h"
#include "runtime/core/paths.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace rt {

namespace {

std::function<WindowRef()>& relayTarget()
{
    static std::function<WindowRef()> t;
    return t;
}

std::function<void(int)>& printFlag()
{
    static std::function<void(int)> h;
    return h;
}

QString withoutAccessKey(QString text)
{
    // "退出(&X)" shows "退出" on a toolbar; "&&" is a real ampersand.
    static const QRegularExpression accel(QStringLiteral("\\(&[^)]\\)"));
    text.remove(accel);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

const MenuItem* find(const QList<MenuItem>& items, const QString& lower)
{
    for (const MenuItem& i : items) {
        if (i.name.toLower() == lower)
            return &i;
        if (const MenuItem* inner = find(i.items, lower))
            return inner;
    }
    return nullptr;
}

void collect(const QList<MenuItem>& items, QList<const MenuItem*>& out)
{
    for (const MenuItem& i : items) {
        out << &i;
        collect(i.items, out);
    }
}

} // namespace

void setMenuRelayTarget(std::function<WindowRef()> target) { relayTarget() = std::move(target); }

void setPrintFlagHandler(std::function<void(int)> handler) { printFlag() = std::move(handler); }

bool relayMenuEvent(const QString& eventName, int printBig)
{
    if (eventName.isEmpty() || !relayTarget())
        return false;
    return relayEvent(relayTarget()(), eventName, [printBig] {
        if (printBig >= 0 && printFlag())
            printFlag()(printBig);
    });
}

QIcon pictureIcon(const QString& picture)
{
    if (picture.isEmpty())
        return {};
    if (picture.endsWith(QLatin1Char('!'))) {
        static const QHash<QString, QStyle::StandardPixmap> stock{
            {QStringLiteral("vcrfirst!"), QStyle::SP_MediaSkipBackward},
            {QStringLiteral("vcrprior!"), QStyle::SP_MediaSeekBackward},
            {QStringLiteral("vcrnext!"), QStyle::SP_MediaSeekForward},
            {QStringLiteral("vcrlast!"), QStyle::SP_MediaSkipForward},
            {QStringLiteral("print!"), QStyle::SP_FileDialogDetailedView},
            {QStringLiteral("preview!"), QStyle::SP_FileDialogContentsView},
            {QStringLiteral("save!"), QStyle::SP_DialogSaveButton},
            {QStringLiteral("open!"), QStyle::SP_DialogOpenButton},
            {QStringLiteral("new!"), QStyle::SP_FileIcon},
            {QStringLiteral("exit!"), QStyle::SP_DialogCloseButton},
            {QStringLiteral("copy!"), QStyle::SP_FileLinkIcon},
            {QStringLiteral("retrieve!"), QStyle::SP_BrowserReload},
            {QStringLiteral("update5!"), QStyle::SP_DialogApplyButton},
            {QStringLiteral("notfound!"), QStyle::SP_MessageBoxWarning},
        };
        const auto it = stock.constFind(picture.toLower());
        if (it != stock.constEnd() && QApplication::style())
            return QApplication::style()->standardIcon(*it);
        return {};
    }
    const QString path = resolvePath(picture);
    return QFileInfo::exists(path) ? QIcon(path) : QIcon();
}

Menu* createMenu(const QString& name, QObject* parent)
{
    QObject* object = ClassRegistry::global().create(name, ClassKind::Menu);
    auto* menu = qobject_cast<Menu*>(object);
    if (!menu) {
        delete object;
        throw RuntimeError(QStringLiteral("类 %1 不是菜单").arg(name), RuntimeError::UnknownClass);
    }
    const ClassEntry* entry = ClassRegistry::global().findClass(name);
    menu->setClassName(entry ? entry->name : name);
    if (parent)
        menu->setParent(parent);
    return menu;
}

Menu::Menu(QList<MenuItem> items, QObject* parent) : QObject(parent), m_items(std::move(items)) {}

QString Menu::className() const
{
    return m_className.isEmpty() ? QString::fromLatin1(metaObject()->className()) : m_className;
}

const MenuItem* Menu::item(const QString& name) const { return find(m_items, name.toLower()); }

MenuItem* Menu::findItem(const QString& name) { return const_cast<MenuItem*>(find(m_items, name.toLower())); }

QAction* Menu::newAction(const MenuItem& item, QObject* owner, bool forToolbar)
{
    auto* a = new QAction(owner);
    if (item.text == QLatin1String("-")) {
        a->setSeparator(true);
        return a;
    }
    a->setText(forToolbar ? (item.toolbarText.isEmpty() ? withoutAccessKey(item.text) : item.toolbarText) : item.text);
    a->setIcon(pictureIcon(forToolbar ? item.toolbarPicture : item.menuPicture));
    a->setEnabled(item.enabled);
    const QString name = item.name;
    connect(a, &QAction::triggered, this, [this, name] { click(name); });
    return a;
}

void Menu::addItems(QMenu* menu, const QList<MenuItem>& items)
{
    for (const MenuItem& i : items) {
        QAction* a = newAction(i, menu, false);
        a->setVisible(i.visible);
        if (!i.items.isEmpty()) {
            auto* sub = new QMenu(i.text, menu);
            addItems(sub, i.items);
            a->setMenu(sub);
        }
        menu->addAction(a);
        m_menuActions.insert(i.name.toLower(), a);
    }
}

void Menu::build(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    bool anyOnBar = false;
    for (const MenuItem& i : m_items) {
        QAction* a = newAction(i, bar, false);
        a->setVisible(i.visible);
        anyOnBar = anyOnBar || i.visible;
        if (!i.items.isEmpty()) {
            auto* sub = new QMenu(i.text, bar);
            addItems(sub, i.items);
            a->setMenu(sub);
        }
        bar->addAction(a);
        m_menuActions.insert(i.name.toLower(), a);
    }
    bar->setVisible(anyOnBar);

    QList<const MenuItem*> all;
    collect(m_items, all);
    for (const MenuItem* i : all) {
        if (i->toolbarPicture.isEmpty() || i->text == QLatin1String("-"))
            continue;
        if (!m_toolbar) {
            m_toolbar = window->addToolBar(className());
            m_toolbar->setMovable(false);
            m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        }
        QAction* a = newAction(*i, m_toolbar, true);
        m_toolbar->addAction(a);
        m_toolbarActions.insert(i->name.toLower(), a);
    }
}

void Menu::attach(QMainWindow* window)
{
    if (m_attached || !window)
        return;
    m_attached = true;
    if (!parent())
        setParent(window);
    build(window);
}

QAction* Menu::menuAction(const QString& itemName) const { return m_menuActions.value(itemName.toLower()); }

QAction* Menu::toolbarAction(const QString& itemName) const { return m_toolbarActions.value(itemName.toLower()); }

void Menu::setItemText(const QString& itemName, const QString& text)
{
    if (MenuItem* i = findItem(itemName))
        i->text = text;
    if (QAction* a = menuAction(itemName))
        a->setText(text);
}

void Menu::setToolbarItemText(const QString& itemName, const QString& text)
{
    if (MenuItem* i = findItem(itemName))
        i->toolbarText = text;
    if (QAction* a = toolbarAction(itemName))
        a->setText(text);
}

void Menu::setItemEnabled(const QString& itemName, bool enabled)
{
    if (MenuItem* i = findItem(itemName))
        i->enabled = enabled;
    if (QAction* a = menuAction(itemName))
        a->setEnabled(enabled);
    if (QAction* a = toolbarAction(itemName))
        a->setEnabled(enabled);
}

void Menu::click(const QString& itemName)
{
    const MenuItem* i = item(itemName);
    if (!i || !i->enabled)
        return;
    const MenuItem copy = *i; // the click may change or destroy the menu
    // Reached from the toolkit (a toolbar button): errors stop here.
    runEventBoundary(className() + QStringLiteral(".") + copy.name, QStringLiteral("clicked"), [&] { clicked(copy); });
}

void Menu::clicked(const MenuItem& item) { relayMenuEvent(item.event, item.printBig); }

} // namespace rt
