#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace rt {

// What the loading of the libraries has to say that is no fault: a name two
// libraries register, and which one a plain lookup takes. Kept, and handed to
// the sink the host sets (its log), never printed: the console and every
// start would repeat them. A sink set later is handed the notes kept so far.
void loadNote(const QString& text);
QStringList loadNotes();
void setLoadNoteSink(std::function<void(const QString&)> sink);

// Names that library registers as other does, by design (the two editions'
// shared classes and layouts): that both register them is no news. A library
// declares them from a static object, so that they hold from its loading on,
// before the loader registers any of its names:
//   const rt::SharedNames shared("pos", "bizcore", {"w_pos_js", "dw_pos_paylist"});
struct SharedNames {
    SharedNames(const char* library, const char* other, std::initializer_list<const char*> names);
};
// Whether one of the two libraries declared name shared with the other.
bool sharedByDesign(const QString& name, const QString& library, const QString& other);
// A name of library that other registers too: noted (text) unless the two
// share it by design.
void noteTwoLibraries(const QString& name, const QString& library, const QString& other, const QString& text);

} // namespace rt
