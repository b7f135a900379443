#pragma once

#include <QObject>

namespace rt {
class ReadAhead;
}

namespace bizcore {

// A document editor has stored its document: the lists that opened that
// editor retrieve again, so that what was saved shows without a refresh.
class DocumentSaved : public QObject {
    Q_OBJECT
public:
    static DocumentSaved& instance();
    static void notify(QObject* editor) { Q_EMIT instance().saved(editor); }
    // Before the editor's save: those lists add the reads of their re-read
    // to after, which the editor sends with its save's commit
    // (ReadAhead::sendWithNextCommit) and keeps until it notified them.
    static void saving(QObject* editor, rt::ReadAhead& after) { Q_EMIT instance().aboutToSave(editor, &after); }

Q_SIGNALS:
    void saved(QObject* editor);
    void aboutToSave(QObject* editor, rt::ReadAhead* after);
};

} // namespace bizcore
