#pragma once

#include <QObject>

namespace bizcore {

// A document editor has stored its document: the lists that opened that
// editor retrieve again, so that what was saved shows without a refresh.
class DocumentSaved : public QObject {
    Q_OBJECT
public:
    static DocumentSaved& instance();
    static void notify(QObject* editor) { Q_EMIT instance().saved(editor); }

Q_SIGNALS:
    void saved(QObject* editor);
};

} // namespace bizcore
