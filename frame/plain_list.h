#pragma once

#include "runtime/app/events.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QSize>
#include <QStringList>
#include <optional>
#include <span>

namespace rt {
class Menu;
class Transaction;
} // namespace rt

// The plain list: one grid over a table with a toolbar menu that relays to
// gv_window. The base does what every such list does the same way: captions
// and toolbar texts through f_lang at open, gv_window on activate, reload,
// one highlighted row, the background panel, add and edit through a modal
// editor (then reload), delete in one unit of work after a question, print
// preview. Each list names its layout, its editor and its delete steps.
//
// Concrete lists add ue_close (CloseEvent) and, where they step through
// rows, the navigation events (ListNav): frame::CloseEvent<frame::PlainList>.

namespace frame {

class PlainList : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(PlainList, rt::MainWindow)
public:
    struct Config {
        QString title;                             // Chinese; translated at open
        QString dataObject;                        // the grid's layout
        QString editor;                            // modal editor class; "" = none (add and edit do nothing)
        QString keyColumn = QStringLiteral("iid"); // what edit hands the editor
        bool errorInDeleteMessage = true;          // the failure text followed by the database's
        QSize units = QSize(3351, 1920);           // the window's size
        // dw_bg, dw_list (its layout is dataObject) and the list's own
        // controls; empty: the two as most lists place them.
        std::span<const rt::ControlRow> controls;
    };
    // menu: the window's own instance (taken over); captions: its items'
    // Chinese words in item order, names "m_" + word.
    PlainList(const Config& config, rt::Menu* menu, const QStringList& captions);

    void open() override;
    void activate() override;

    virtual void ue_refresh();
    void ue_add();
    void ue_edit();
    void ue_del();
    void ue_print();

    rt::Menu* menu = nullptr;
    rt::DataWindow* dw_bg = nullptr;
    rt::DataWindow* dw_list = nullptr;

    static const QString kAskDelete;
    static const QString kDeleteFailed;

protected:
    // The list's retrieve, read with the opening's first trip; a list that
    // reads more (or reads its grid otherwise) adds or replaces it.
    void openingReads(rt::ReadAhead& ahead) override;
    // The controls of the table the list was built from, for a list's own.
    rt::ControlSet& controls() { return *m_controls; }
    // The grid the commands act on (w_dict has two).
    virtual rt::DataWindow* commandGrid() { return dw_list; }
    // Before the question: false refuses (the list has said why).
    virtual bool mayDelete(rt::DataWindow& grid, int row);
    // The delete statements of the row, inside the unit of work; false on
    // the first failure (the transaction holds its text).
    virtual bool deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t) = 0;
    // What edit and add hand the editor; false from addParm opens none
    // (the list has said why).
    virtual QString editParm(rt::DataWindow& grid, int row);
    virtual bool addParm(QString& parm);
    // Whether a row is one the commands act on (not a blank placeholder).
    virtual bool isCommandRow(rt::DataWindow& grid, int row);

    const Config m_config;
    const QStringList m_captions;
    std::optional<rt::ControlSet> m_controls;
};

// Runs one delete statement (inside a unit, with its commit); a failure
// (not a row that was already gone) is false.
bool runDelete(rt::Transaction& t, const QString& sql, const QList<rt::Value>& params);

} // namespace frame
