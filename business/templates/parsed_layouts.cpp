#include "business/templates/parsed_layouts.h"

#include "runtime/dw/layout.h"

#include <QHash>
#include <QList>
#include <QMutex>

namespace bizcore {

namespace {

struct Parsed {
    size_t hash = 0;
    QString text;
    std::shared_ptr<const rt::Layout> layout;
};

QMutex& guard()
{
    static QMutex m;
    return m;
}

// The most recently used first.
QList<Parsed>& recent()
{
    static QList<Parsed> r;
    return r;
}

} // namespace

std::shared_ptr<const rt::Layout> ParsedLayouts::of(const QString& text, rt::SyntaxError* error)
{
    const size_t hash = qHash(text);
    {
        QMutexLocker lock(&guard());
        QList<Parsed>& r = recent();
        for (qsizetype i = 0; i < r.size(); ++i) {
            if (r.at(i).hash != hash || r.at(i).text != text)
                continue;
            if (i > 0)
                r.move(i, 0);
            return r.first().layout;
        }
    }
    // Parsed outside the lock: a second thread parsing the same text at
    // once costs a parse, never a wrong answer.
    std::optional<rt::Layout> parsed = rt::Layout::parse(text, error);
    if (!parsed)
        return nullptr;
    auto layout = std::make_shared<const rt::Layout>(std::move(*parsed));
    QMutexLocker lock(&guard());
    QList<Parsed>& r = recent();
    r.prepend({hash, text, layout});
    while (r.size() > kept)
        r.removeLast();
    return layout;
}

} // namespace bizcore
