#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace rt {
class DataWindow;
class SingleLineEdit;
} // namespace rt

namespace bizcore {

// The partner search box of the lists and reports: Enter looks the typed
// text up in the window's list of partners or products (loaded once), in
// memory: a code that begins with it, or a name, pinyin code (or the kind's
// further columns) that contains it (quotes are plain characters; % and _
// are wildcards). One match is taken at once; several open the kind's picker
// with the text; a picker closed without a choice leaves the box as typed
// and gives it the focus. None found is the kind's reply: by default the
// same; a kind may empty the boxes, after a message when it has one. A code
// picked there that the loaded list lacks takes nothing. Taking a partner
// writes its name into the box (and its code into the code box, when there
// is one).
//
// A taken partner is then matched by its code; text typed over it again is
// a name filter: chosenCode() tells which.
class PartnerSearch {
public:
    struct Kind {
        QString code, name, spell; // columns of the partner list
        QString picker;            // window opened with the text; result: the code
        QStringList contains = {}; // further columns that contain the text ("gg")
        QChar codeEnd = {};        // the picker's result is the code up to it ("P1^B1,P2^")
        // What none found does: keep the box as typed, or empty the box and
        // the code box (after noMatchMessage, when there is one).
        bool emptyOnNoMatch = false;
        QString noMatchMessage = {};
    };
    static Kind customers();
    static Kind suppliers();
    // Products: code, name, pinyin and size (规格); the product picker's
    // first row is taken.
    static Kind products();

    PartnerSearch(const Kind& kind, rt::DataWindow& list, rt::SingleLineEdit& box,
                  rt::SingleLineEdit* codeBox = nullptr);

    // The editors' form: the code is typed into box and a taken partner's
    // code written back there, its name into nameBox, and nameBox takes the
    // focus whatever the search found. A code picked there that the loaded
    // list lacks is read from table ("T_Supplier"; "" takes nothing).
    void setNameBox(rt::SingleLineEdit* nameBox, const QString& table = {});
    // The filter of the list for a typed text.
    static QString filterFor(const Kind& kind, const QString& text);

    // The search of an Enter in the box; true when a partner was taken.
    bool search();
    // The picker opened with text, whatever the list holds; true when the
    // partner chosen there was taken.
    bool pick(const QString& text);

    // Asks the user to choose among several: the chosen code, "" for none.
    // By default the kind's picker, opened modally with the text.
    std::function<QString(const QString& text)> choose;

    QString takenCode() const { return m_code; }
    // The name the taken partner was shown with, trimmed; "" when none.
    QString takenName() const { return m_code.isEmpty() ? QString() : m_name.trimmed(); }
    // Forgets the taken partner and empties the boxes.
    void clear();
    // The code to filter by: the taken partner while the box still shows its
    // name, else "".
    QString chosenCode() const;
    // What the box shows, trimmed.
    QString text() const;

private:
    bool take(int row);
    bool takeValues(const QString& code, const QString& name);

    Kind m_kind;
    rt::DataWindow& m_list;
    rt::SingleLineEdit& m_box;
    rt::SingleLineEdit* m_codeBox;
    rt::SingleLineEdit* m_nameBox = nullptr;
    QString m_table;
    QString m_code, m_name;
};

} // namespace bizcore
