#pragma once

#include <QString>

namespace rt {
class DataStore;
}

namespace bizcore {

// The till's settings: rows of the name and the value (layout dw_Pos_Set),
// kept in the file "PosSet.txt" of the program folder, one "name TAB value"
// line each. The process's store is gds_posset, imported from the file at
// start-up. Rows hold the file's form of a text (see till_text.h: escaped
// only in a file that carries the mark, as a row), so the start-up import
// and these functions agree; read and write values only through here.
class TillSettings {
public:
    // gs_path\PosSet.txt (the program folder the client started in).
    static QString filePath();
    // gds_posset, made empty when start-up made none.
    static rt::DataStore& store();

    // The value of the first row whose name equals name without regard to
    // case (names untrimmed); "" when there is none or it is null.
    static QString value(const rt::DataStore& settings, const QString& name);
    static QString value(const QString& name); // on store()

    // Sets the first row of that name, or adds one.
    static void setValue(rt::DataStore& settings, const QString& name, const QString& value);

    // Replaces the file with the rows in one write; false (the file as it
    // was) when it cannot be written, the reason in *error.
    static bool save(const rt::DataStore& settings, QString* error = nullptr, const QString& path = filePath());
    // Fills the store from the file; a missing file gives no rows.
    static bool load(rt::DataStore& settings, const QString& path = filePath());
};

// One setting by name, for every window of the client.
QString f_poskey(const QString& name);

} // namespace bizcore
