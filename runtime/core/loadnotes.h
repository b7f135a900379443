#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace rt {

// What the loading of the libraries has to say that is no fault: a name two
// libraries register, and which one a plain lookup takes. Kept, and handed to
// the sink the host sets (its log), never printed: the console and every
// start would repeat them. A sink set later is handed the notes kept so far.
void loadNote(const QString& text);
QStringList loadNotes();
void setLoadNoteSink(std::function<void(const QString&)> sink);

} // namespace rt
