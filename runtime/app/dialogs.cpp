/*
 * Puts one replaceable service behind the message, file and printer dialogs. The built-ins pass
 * their arguments to the installed service, or to a fallback that needs no user, and then check
 * the session, so a script never goes on with an answer once the application has been halted. The
 * installed service and the title source are shared by the whole process. The name, caption and
 * filter helpers only translate values and touch none of that state.
 */
#include "runtime/app/dialogs.h"

#include "runtime/app/events.h"
#include "runtime/app/session.h"

#include <algorithm>
#include <cstdio>

namespace rt {

namespace {

class FallbackDialogs final : public DialogService {
public:
    int messageBox(const MessageBoxRequest& r) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(r.title), qPrintable(r.text));
        // Clamped here too, because a caller may reach the service directly through dialogs():
        // default 3 on a Yes-No box answers 2.
        return std::clamp(r.defaultButton, 1, buttonCount(r.buttons));
    }
    int fileOpen(const FileDialogRequest&, QString&, QString&) override { return 0; }
    int fileSave(const FileDialogRequest&, QString&, QString&) override { return 0; }
    // The form for one job is not overridden, so it also ends here, giving -1 with the choice left
    // as it was.
    int printerSetup() override { return -1; }
};

FallbackDialogs& fallback()
{
    static FallbackDialogs f;
    return f;
}

// Hands out the pointer itself by reference, so dialogs() reads and setDialogService() writes the
// same slot.
DialogService*& installed()
{
    static DialogService* s = nullptr;
    return s;
}

// Must run after the service has returned, since the application may be halted while a box is
// open. The Halted thrown here unwinds the script up to handleEventException, which drops it
// without a report.
void throwIfHalted()
{
    if (Session::instance().halted())
        throw Halted{};
}

} // namespace

DialogService& dialogs()
{
    DialogService* s = installed();
    return s ? *s : fallback();
}

// The returned pointer may be null, meaning the fallback was in use; passing it back later
// restores exactly that state.
DialogService* setDialogService(DialogService* service)
{
    DialogService* previous = installed();
    installed() = service;
    return previous;
}

int buttonCount(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return 1;
    case Buttons::OkCancel:
    case Buttons::YesNo:
    case Buttons::RetryCancel: return 2;
    case Buttons::YesNoCancel:
    case Buttons::AbortRetryIgnore: return 3;
    }
    // Reached only by a value outside the enum; 1 keeps the range of the clamps valid, as
    // std::clamp needs a low bound not above the high one.
    return 1;
}

QString iconName(Icon icon)
{
    switch (icon) {
    case Icon::None: return QStringLiteral("none");
    case Icon::Information: return QStringLiteral("information");
    case Icon::Question: return QStringLiteral("question");
    case Icon::Exclamation: return QStringLiteral("exclamation");
    case Icon::StopSign: return QStringLiteral("stopsign");
    }
    return {};
}

QString buttonsName(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QStringLiteral("ok");
    case Buttons::OkCancel: return QStringLiteral("okcancel");
    case Buttons::YesNo: return QStringLiteral("yesno");
    case Buttons::YesNoCancel: return QStringLiteral("yesnocancel");
    case Buttons::RetryCancel: return QStringLiteral("retrycancel");
    case Buttons::AbortRetryIgnore: return QStringLiteral("abortretryignore");
    }
    return {};
}

// The caption at index i belongs to answer i + 1, so order and length must agree with
// buttonCount(): for AbortRetryIgnore, answer 2 is the retry caption.
QStringList buttonTexts(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {QStringLiteral("确定")};
    case Buttons::OkCancel: return {QStringLiteral("确定"), QStringLiteral("取消")};
    case Buttons::YesNo: return {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")};
    case Buttons::YesNoCancel: return {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")};
    case Buttons::RetryCancel: return {QStringLiteral("重试(&R)"), QStringLiteral("取消")};
    case Buttons::AbortRetryIgnore:
        return {QStringLiteral("中止(&A)"), QStringLiteral("重试(&R)"), QStringLiteral("忽略(&I)")};
    }
    return {};
}

QList<QPair<QString, QStringList>> parseFileFilter(const QString& filter)
{
    QList<QPair<QString, QStringList>> out;
    const QStringList parts = filter.split(QLatin1Char(','));
    // Takes the parts in twos. "Text,*.txt," splits into three parts, the last one empty: i = 0
    // yields the pair, and i = 2 stops because 3 < 3 is false.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << p.trimmed();
        // Drops a pair only when both halves are empty, as from ",,"; a description with an empty
        // pattern list is kept.
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        out.append({description, patterns});
    }
    return out;
}

namespace {
std::function<QString()>& messageTitleSource()
{
    static std::function<QString()> source;
    return source;
}
} // namespace

void setMessageTitle(std::function<QString()> title) { messageTitleSource() = std::move(title); }

QString messageTitle()
{
    const auto& source = messageTitleSource();
    // Tested first because calling an empty std::function throws.
    return source ? source() : QString();
}

int messageBox(const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton)
{
    MessageBoxRequest r;
    r.title = title;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    // For OkCancel, 0 becomes 1 and 5 becomes 2, so a service gets a button that exists.
    r.defaultButton = std::clamp(defaultButton, 1, buttonCount(buttons));
    const int answer = dialogs().messageBox(r);
    throwIfHalted();
    return answer;
}

namespace {
FileDialogRequest fileRequest(const QString& title, const QString& fileName, const QString& extension,
                              const QString& filter, const QString& folder)
{
    FileDialogRequest r;
    r.title = title;
    r.fileName = fileName;
    r.defaultExtension = extension;
    r.filter = filter;
    r.folder = folder;
    return r;
}
} // namespace

int getFileOpenName(const QString& title, QString& path, QString& fileName, const QString& extension,
                    const QString& filter, const QString& folder)
{
    // fileName goes in as the proposal and comes out as the result. The request holds its own
    // copy, so a service writing to fileName does not change the request it is reading.
    const int r = dialogs().fileOpen(fileRequest(title, fileName, extension, filter, folder), path, fileName);
    throwIfHalted();
    return r;
}

int getFileSaveName(const QString& title, QString& path, QString& fileName, const QString& extension,
                    const QString& filter, const QString& folder)
{
    const int r = dialogs().fileSave(fileRequest(title, fileName, extension, filter, folder), path, fileName);
    throwIfHalted();
    return r;
}

int printSetup()
{
    const int r = dialogs().printerSetup();
    throwIfHalted();
    return r;
}

int printSetup(PrinterChoice& choice)
{
    const int r = dialogs().printerSetupFor(choice);
    throwIfHalted();
    return r;
}

} // namespace rt
