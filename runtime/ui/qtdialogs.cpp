#include "runtime/ui/qtdialogs.h"

#include "runtime/ui/window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace rt {

namespace {

std::function<int()>& printerSetupHandler()
{
    static std::function<int()> h;
    return h;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::StopSign: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QWidget* dialogParent() { return QApplication::activeWindow(); }

QString withExtension(const QString& path, const QString& extension)
{
    if (path.isEmpty() || extension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

QString startPath(const FileDialogRequest& r)
{
    const QString folder = r.folder.isEmpty() ? QDir::currentPath() : r.folder;
    return r.fileName.isEmpty() ? folder : QDir(folder).filePath(r.fileName);
}

} // namespace

int escapeButton(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return 1;
    case Buttons::OkCancel:
    case Buttons::RetryCancel: return 2;
    case Buttons::YesNoCancel: return 3;
    case Buttons::YesNo:
    case Buttons::AbortRetryIgnore: return 0;
    }
    return 0;
}

QString qtFileFilter(const QString& runtimeFilter)
{
    QStringList filters;
    for (const auto& [description, patterns] : parseFileFilter(runtimeFilter)) {
        const QString joined = patterns.join(QLatin1Char(' '));
        // "Excel 文件 (*.xls)" already shows its patterns; Qt reads the last
        // parenthesis as the pattern list, so it must hold the real ones.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('('))) {
            const QString shown = description.mid(description.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
            if (shown.split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts)
                    .join(QLatin1Char(' '))
                    .compare(joined, Qt::CaseInsensitive)
                == 0) {
                filters << description.left(description.lastIndexOf(QLatin1Char('('))) + QLatin1Char('(') + joined
                        + QLatin1Char(')');
                continue;
            }
        }
        filters << (description.isEmpty() ? joined : description) + QStringLiteral(" (") + joined + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

int QtDialogService::messageBox(const MessageBoxRequest& r)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(r.title);
    box.setText(r.text);
    box.setIcon(qtIcon(r.icon));
    const QStringList texts = buttonTexts(r.buttons);
    QList<QPushButton*> buttons;
    for (const QString& t : texts)
        buttons << box.addButton(t, QMessageBox::ActionRole);
    const int def = std::clamp(r.defaultButton, 1, int(buttons.size()));
    box.setDefaultButton(buttons.at(def - 1));
    const int esc = escapeButton(r.buttons);
    if (esc > 0)
        box.setEscapeButton(buttons.at(esc - 1));
    box.exec();
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()))) + 1;
    if (chosen > 0)
        return chosen;
    return esc > 0 ? esc : def;
}

int QtDialogService::fileOpen(const FileDialogRequest& r, QString& path, QString& fileName)
{
    const QString chosen = QFileDialog::getOpenFileName(dialogParent(), r.title, startPath(r), qtFileFilter(r.filter));
    if (chosen.isEmpty())
        return 0;
    path = QDir::toNativeSeparators(chosen);
    fileName = QFileInfo(chosen).fileName();
    return 1;
}

int QtDialogService::fileSave(const FileDialogRequest& r, QString& path, QString& fileName)
{
    const QString chosen = QFileDialog::getSaveFileName(dialogParent(), r.title, startPath(r), qtFileFilter(r.filter));
    if (chosen.isEmpty())
        return 0;
    const QString full = withExtension(chosen, r.defaultExtension);
    path = QDir::toNativeSeparators(full);
    fileName = QFileInfo(full).fileName();
    return 1;
}

int QtDialogService::printerSetup()
{
    const auto& h = printerSetupHandler();
    return h ? h() : -1;
}

void QtDialogService::setPrinterSetupHandler(std::function<int()> handler)
{
    printerSetupHandler() = std::move(handler);
}

} // namespace rt
