/*
 * Turns a picture name into a QIcon, either from a built-in table or from a file. A name ending in
 * "!" is looked up in the table and tried as a theme icon, then as a picture of the application's
 * style, and at last painted here, so such a name always gets a picture; any other name is
 * resolved as a path. Results for stock names are kept in a cache that lives until the application
 * object goes down. The cache, the name index and the one-time theme set-up are shared without a
 * lock, and pixmaps need a running GUI application, so calls belong on the interface's thread.
 */
#include "runtime/ui/stockpictures.h"

#include "runtime/core/paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace rt {

namespace {

// One row of the table. The theme names are tried before the style's fallback; a row with an empty
// theme and None as its fallback goes straight to the painted picture.
struct Stock {
    const char* name;  // small letters, without "!"
    const char* theme; // freedesktop icon names, ';'-separated, first found wins
    QStyle::StandardPixmap fallback;
};

// Marks a row that has no style picture. It is the start of Qt's range for custom pixmaps, so it
// equals none of the standard ones, and stockPicture must test for it before asking the style.
constexpr auto None = QStyle::SP_CustomBase;

// Which picture stands behind a name is ours to choose; the custom numbers
// follow what the menus use them for (custom080 delete, custom043 import, ...).
const Stock stockTable[] = {
    {"appicon", "applications-office;x-office-document", QStyle::SP_DesktopIcon},
    {"preview", "document-print-preview;zoom-in", QStyle::SP_FileDialogContentsView},
    {"print", "document-print;printer", QStyle::SP_FileDialogDetailedView},
    {"save", "document-save", QStyle::SP_DialogSaveButton},
    {"copy", "edit-copy", QStyle::SP_FileLinkIcon},
    {"exit", "application-exit;system-log-out", QStyle::SP_DialogCloseButton},
    {"new", "document-new", QStyle::SP_FileIcon},
    {"open", "folder-open;document-open", QStyle::SP_DirOpenIcon},
    {"center", "format-justify-center;text-x-generic", QStyle::SP_FileIcon},
    {"tab", "tab-new", QStyle::SP_TitleBarNormalButton},
    {"hyperlink", "insert-link;web-browser", QStyle::SP_CommandLink},
    {"vcrfirst", "go-first", QStyle::SP_MediaSkipBackward},
    {"vcrprior", "go-previous", QStyle::SP_MediaSeekBackward},
    {"vcrnext", "go-next", QStyle::SP_MediaSeekForward},
    {"vcrlast", "go-last", QStyle::SP_MediaSkipForward},
    {"custom008", "document-save-as;document-save", QStyle::SP_DialogSaveButton},
    {"custom009", "edit-delete;list-remove", QStyle::SP_TrashIcon},
    {"custom026", "contact-new;system-users", QStyle::SP_DirHomeIcon},
    {"custom032", "document-properties;preferences-desktop", QStyle::SP_FileDialogListView},
    {"custom033", "document-send;mail-forward", QStyle::SP_ArrowForward},
    {"custom038", "emblem-default;starred", QStyle::SP_DialogYesButton},
    {"custom039", "folder;folder-visiting", QStyle::SP_DirClosedIcon},
    {"custom041", "document-page-setup;document-properties", QStyle::SP_FileDialogListView},
    {"custom043", "document-open;go-down", QStyle::SP_ArrowDown},
    {"custom047", "edit-select-all", QStyle::SP_DialogApplyButton},
    {"custom050", "document-edit;accessories-text-editor", QStyle::SP_FileDialogDetailedView},
    {"custom059", "go-top;go-up", QStyle::SP_ArrowUp},
    {"custom060", "go-bottom;go-down", QStyle::SP_ArrowDown},
    {"custom061", "edit-undo", QStyle::SP_ArrowBack},
    {"custom062", "edit-find;system-search", QStyle::SP_FileDialogContentsView},
    {"custom070", "list-add;document-new", QStyle::SP_FileIcon},
    {"custom072", "accessories-text-editor;document-properties", QStyle::SP_FileDialogDetailedView},
    {"custom073", "list-add", QStyle::SP_FileDialogNewFolder},
    {"custom080", "edit-delete;list-remove", QStyle::SP_TrashIcon},
    {"custom082", "emblem-default;security-high", QStyle::SP_DialogApplyButton},
    {"custom087", "edit-paste", QStyle::SP_FileDialogToParent},
    {"custom091", "edit-cut", QStyle::SP_DialogDiscardButton},
    {"custom092", "edit-copy", QStyle::SP_FileLinkIcon},
    {"custom094", "document-properties;document-revert", QStyle::SP_FileDialogInfoView},
    {"custom096", "edit-delete", QStyle::SP_TrashIcon},
    {"formatdollar", "accessories-calculator", QStyle::SP_DriveHDIcon},
    {"preferences", "preferences-system;preferences-other", QStyle::SP_FileDialogDetailedView},
    {"dosedit5", "mail-send;document-send", QStyle::SP_ArrowRight},
    {"update5", "view-refresh", QStyle::SP_BrowserReload},
    {"retrieve", "view-refresh", QStyle::SP_BrowserReload},
    {"retrievecancel", "process-stop", QStyle::SP_BrowserStop},
    {"notfound", "dialog-warning", QStyle::SP_MessageBoxWarning},
    {"selecttable", "x-office-spreadsheet;view-list", QStyle::SP_FileDialogListView},
    {"createindex", "view-sort-ascending", QStyle::SP_ArrowUp},
    {"createtable5", "x-office-spreadsheet;document-new", QStyle::SP_FileDialogNewFolder},
    {"library5", "system-file-manager;folder", QStyle::SP_DirIcon},
    {"inkpicture", "insert-image;image-x-generic", QStyle::SP_DesktopIcon},
    {"animation", "media-playback-start", QStyle::SP_MediaPlay},
    {"hprogressbar", "view-continuous;media-seek-forward", QStyle::SP_MediaSeekForward},
    {"crosstab", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
    {"compute5", "accessories-calculator", None},
    {"computesum", "accessories-calculator", None},
    {"average", "accessories-calculator", None},
    {"count", "accessories-calculator", None},
    {"having", "edit-find", QStyle::SP_FileDialogContentsView},
    {"database", "drive-harddisk;network-server", QStyle::SP_DriveHDIcon},
    {"listview", "view-list", QStyle::SP_FileDialogListView},
    {"movemode", "view-fullscreen;object-flip-horizontal", QStyle::SP_TitleBarMaxButton},
    {"insert5", "insert-object;list-add", QStyle::SP_FileDialogNewFolder},
    {"compile", "system-run", QStyle::SP_MediaPlay},
    {"blob", "insert-object;image-x-generic", QStyle::SP_FileIcon},
    {"justify", "format-justify-fill", None},
    {"placecolumn5", "insert-text;view-list", QStyle::SP_FileDialogListView},
    {"commandbutton", "", None},
    {"statictext", "insert-text", None},
    {"singlelineedit1", "insert-text", None},
    {"picture5", "insert-image;image-x-generic", QStyle::SP_DesktopIcon},
    {"groupbox", "", None},
    {"line", "", None},
    {"oval", "", None},
    {"rectangle", "", None},
    {"roundrectangle", "", None},
    {"datepicker", "x-office-calendar;appointment-new", None},
    {"rizazarori", "x-office-spreadsheet;view-list", QStyle::SP_FileDialogDetailedView},
    {"rizazarori5", "x-office-spreadsheet;view-list", QStyle::SP_FileDialogDetailedView},
    {"bordernone", "", None},
    {"borderbox", "", None},
    {"bordershadowbox", "", None},
    {"borderresize", "", None},
    {"borderunderline", "format-text-underline", None},
    {"border3dlowered", "", None},
    {"border3draised", "", None},
    {"left", "go-previous", QStyle::SP_ArrowLeft},
    {"right", "go-next", QStyle::SP_ArrowRight},
    {"bold", "format-text-bold", None},
    {"italic", "format-text-italic", None},
    {"underline", "format-text-underline", None},
    {"alignleft", "format-justify-left", None},
    {"alignright", "format-justify-right", None},
    {"alignhcenter", "format-justify-center", None},
    {"alignvcenter", "", None},
    {"aligntop", "go-top", QStyle::SP_ArrowUp},
    {"alignbottom", "go-bottom", QStyle::SP_ArrowDown},
    {"spacevertical", "", None},
    {"spacehorizontal", "", None},
    {"sizehorizontal", "", None},
    {"sizevertical", "", None},
};

// The keys carry the "!" and small letters, as "print!", so a caller must trim and lower the name
// first. The values point into stockTable, which is static and so outlives them. Should two rows
// share a name, the later one wins.
const QHash<QString, const Stock*>& stockIndex()
{
    // Filled once, on the first call; later calls only read it.
    static const QHash<QString, const Stock*> index = [] {
        QHash<QString, const Stock*> h;
        for (const Stock& s : stockTable)
            h.insert(QString::fromLatin1(s.name) + QLatin1Char('!'), &s);
        return h;
    }();
    return index;
}

// The drawing tools of the designer have no common theme icons: a small
// drawn shape or lettering stands in, so each still looks like itself.
QIcon drawnPicture(const QString& key)
{
    QPixmap pm(24, 24);
    // A new pixmap's contents are undefined until filled; transparent lets the shape sit on
    // whatever background the icon is shown on.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred on (12, 12): x runs from 3.5 to 20.5 and y from 5.5 to 18.5, which leaves room
    // inside the 24 pixels for the pen's width and for the shadow below.
    const QRectF box(3.5, 5.5, 17, 13);
    QPen pen(QColor(50, 70, 110), 1.5);
    p.setPen(pen);
    if (key == u"oval") {
        p.drawEllipse(box);
    } else if (key == u"rectangle" || key == u"bordernone" || key == u"borderbox") {
        if (key == u"bordernone")
            pen.setStyle(Qt::DotLine);
        // The painter holds its own copy of the pen, so the dotted style takes effect only once
        // the pen is set again.
        p.setPen(pen);
        p.drawRect(box);
    } else if (key == u"roundrectangle") {
        p.drawRoundedRect(box, 4, 4);
    } else if (key == u"line") {
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
    } else if (key == u"bordershadowbox" || key == u"border3draised" || key == u"border3dlowered"
               || key == u"borderresize") {
        // The order matters: the shadow, two pixels right and down, is partly covered by the face,
        // and the outline comes last. Of the four names only border3dlowered gets the darker face;
        // the others look alike.
        p.fillRect(box.translated(2, 2), QColor(140, 140, 140));
        p.fillRect(box, key == u"border3dlowered" ? QColor(200, 200, 200) : QColor(240, 240, 240));
        p.drawRect(box);
    } else if (key == u"groupbox") {
        p.drawRect(box);
        // A filled patch from y 3 to 8 lies across the frame's top edge at 5.5, where a group's
        // caption sits.
        p.fillRect(QRectF(6, 3, 8, 5), QColor(50, 70, 110));
    } else if (key == u"commandbutton") {
        p.setBrush(QColor(225, 225, 225));
        p.drawRoundedRect(box, 2, 2);
    } else if (key.startsWith(u"space") || key.startsWith(u"size") || key == u"alignvcenter") {
        // The prefix tests above take in names outside the table too, as stockPicture sends
        // unknown names here. Vertical means bars stacked down the picture, at y 5, 12 and 19;
        // otherwise they stand side by side at the same x values.
        const bool vertical = key.endsWith(u"vertical") || key == u"alignvcenter";
        for (int i = 0; i < 3; ++i) {
            if (vertical)
                p.drawLine(QPointF(5, 5 + i * 7), QPointF(19, 5 + i * 7));
            else
                p.drawLine(QPointF(5 + i * 7, 5), QPointF(5 + i * 7, 19));
        }
    } else if (key == u"alignleft" || key == u"alignright" || key == u"alignhcenter") {
        // Two boxes lined up on a guide: their left or right edges or centres.
        const qreal guide = key == u"alignleft" ? 5 : key == u"alignright" ? 19 : 12;
        p.drawLine(QPointF(guide, 3), QPointF(guide, 21));
        for (const auto& [top, width] : {std::pair{5.0, 12.0}, std::pair{13.0, 7.0}}) {
            // For alignright the guide is at 19, so the boxes of width 12 and 7 start at 7 and 12
            // and both end at 19. For alignhcenter it is at 12, and they start at 6 and 8.5.
            const qreal left = key == u"alignleft" ? guide : key == u"alignright" ? guide - width : guide - width / 2;
            p.fillRect(QRectF(left, top, width, 6), QColor(50, 70, 110, 150));
        }
    } else if (key == u"bold" || key == u"italic" || key == u"underline") {
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(17);
        f.setBold(key == u"bold");
        f.setItalic(key == u"italic");
        f.setUnderline(key == u"underline");
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter,
                   key == u"bold"         ? QStringLiteral("B")
                       : key == u"italic" ? QStringLiteral("I")
                                          : QStringLiteral("U"));
    } else if (key == u"justify") {
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(4, 6 + i * 4), QPointF(20, 6 + i * 4));
    } else {
        // Lettering: the first letters of the name.
        QFont f;
        f.setPixelSize(key.size() > 8 ? 9 : 11);
        f.setBold(true);
        p.setFont(f);
        p.setBrush(QColor(230, 236, 248));
        p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 3, 3);
        // The key must not be empty, since its first letter is indexed next; stockPicture passes
        // "?" in that case. "compute5" becomes "Com".
        QString label = key.left(3);
        label[0] = label[0].toUpper();
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, label);
    }
    // Painting has to be finished before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

// Without a desktop platform theme (offscreen, minimal, some window
// managers) Qt looks for icon themes in its resources only: add the
// freedesktop folders and fall back to Adwaita.
void ensureIconTheme()
{
    // The search paths and theme names are set for the whole application, so one pass is enough; a
    // later change of XDG_DATA_DIRS is not noticed.
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The freedesktop defaults for a variable that is unset or empty.
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // The user's own folder goes before the system's, but all of them are appended after the paths
    // Qt already has, which keep precedence.
    dataDirs.prepend(QDir::homePath() + QStringLiteral("/.local/share"));
    for (const QString& d : dataDirs) {
        const QString icons = d + QStringLiteral("/icons");
        if (!paths.contains(icons) && QDir(icons).exists())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    // Only an empty name is filled in, so a theme chosen by the desktop stays.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

// Tries the names from left to right: for "document-print-preview;zoom-in" the second counts only
// if the first gives nothing. An empty list, or no hit, returns a null icon, which sends
// stockPicture on to its next source.
QIcon themed(const char* names)
{
    ensureIconTheme();
    for (const QString& n : QString::fromLatin1(names).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QIcon icon = QIcon::fromTheme(n);
        // An icon can be non-null and still deliver no pixmap, so one is asked for at the size the
        // painted pictures have.
        if (!icon.isNull() && !icon.pixmap(24, 24).isNull())
            return icon;
    }
    return {};
}

} // namespace

// Looks only at the ending, not at the table: "nosuch!" passes too and ends up as the lettering
// "Nos".
bool isStockPictureName(const QString& name) { return name.trimmed().endsWith(QLatin1Char('!')); }

// In the table's order, which the hash would not keep.
QStringList stockPictureNames()
{
    QStringList out;
    for (const Stock& s : stockTable)
        out << QString::fromLatin1(s.name) + QLatin1Char('!');
    return out;
}

QIcon stockPicture(const QString& name)
{
    // Pixmaps must not outlive the application: the cache goes with it.
    static QHash<QString, QIcon>* cachePtr = nullptr;
    if (!cachePtr) {
        // Made on first use and registered for deletion as the application object is destroyed.
        // Setting the pointer back to null lets a later call build a fresh cache instead of using
        // the deleted one.
        cachePtr = new QHash<QString, QIcon>;
        qAddPostRoutine([] {
            delete cachePtr;
            cachePtr = nullptr;
        });
    }
    QHash<QString, QIcon>& cache = *cachePtr;
    // " Print! " and "print!" become one key, in the form stockIndex uses.
    const QString key = name.trimmed().toLower();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QIcon icon;
    // Null for a name outside the table; both lookups below are then skipped and the picture is
    // painted.
    const Stock* s = stockIndex().value(key);
    if (s)
        icon = themed(s->theme);
    if (icon.isNull() && s && s->fallback != None && QApplication::style())
        icon = QApplication::style()->standardIcon(s->fallback);
    // Also catches a style that has no usable picture for the fallback. The "!" is taken off
    // because drawnPicture compares bare names; "!" alone or an empty name leaves nothing and
    // becomes "?".
    if (icon.isNull() || icon.pixmap(24, 24).isNull()) {
        QString bare = key;
        bare.chop(bare.endsWith(QLatin1Char('!')) ? 1 : 0);
        icon = drawnPicture(bare.isEmpty() ? QStringLiteral("?") : bare);
    }
    cache.insert(key, icon);
    return icon;
}

// An empty or blank name, or a file that does not exist, gives a null icon, whereas a stock name
// never does.
QIcon pictureIcon(const QString& picture)
{
    if (picture.trimmed().isEmpty())
        return {};
    if (isStockPictureName(picture))
        return stockPicture(picture);
    // Files do not go through the cache: each call resolves the path and looks again, so a file
    // that appears later is found.
    const QString path = resolvePath(picture);
    return QFileInfo::exists(path) ? QIcon(path) : QIcon();
}

} // namespace rt
