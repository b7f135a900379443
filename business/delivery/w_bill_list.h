#pragma once

#include "business/delivery/delivery_print.h"
#include "business/documents/document_list.h"

namespace rt {
class DataWindow;
}

namespace bizcore {
struct CommandOutcome;
}

// The delivery-note list (receipts in edition 3): the document list over
// dw_bill_brow with the note's own commands: approve, un-approve behind the
// authorisation password, mark paid, void, sign-back state, print and the
// waybills. Every command tests the values the grid holds, then runs as a
// unit of the note's store (bill_status.h), guarded by the stored row.
class w_bill_list : public bizcore::DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_list, bizcore::DocumentList)
public:
    w_bill_list();

    void open() override;
    void close() override;

    void ue_check();
    void ue_uncheck();
    void ue_sk();
    void ue_cancel();
    void ue_status();
    // The waybills of the ticked notes, or of the current one, in w_bill_exp.
    void ue_exp();
    // The current note through the print pipeline, less the lines left out
    // in w_bill_print_select when "打印项目可选" is "是".
    void ue_print();
    // The ticked notes with one template, each marked after its own job.
    void ue_mprint();
    // Its parameter: the waybill of each ticked note in list order ("0" for
    // none), joined by ","; of the current note when none is ticked; "" for
    // no current row.
    QString waybillParm();

    // The current note copied into a new one dated today, with its stock,
    // its customer's totals, its waybill (option 20) and the log, in one
    // unit of work; the list then shows it on its last row.
    void ue_copy();
    // Notes from a workbook of the list's own sheet (row 1 a heading; from
    // row 2 until column B is empty: A date, B note key, C customer, D
    // product, E 规格, F quantity, G unit, H price, I amount; adjacent rows
    // of one key are one note), all in one unit of work: a row that cannot
    // be used stores nothing and is named.
    void ue_import();
    // The next delivery-note number dated today: BillNO and ShowNO. 1.
    int fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno);

    // The number of a note kind and its number for the print-item dialog
    // ("XS" + number).
    static QString printSelectParm(const QString& billNo) { return QStringLiteral("XS") + billNo; }

    rt::DataWindow* dw_print = nullptr; // the print form (dw_print_001)
    // What each print is told beyond options and settings (a printer, the
    // template picker in tests).
    bizcore::delivery::DeliveryPrintChoice printChoice;

    static const QString kApproved, kNotApproved, kPaid;

protected:
    bool mayEdit(int row) override;
    QString deleteRight() const override { return QStringLiteral("100203"); }
    QString deleteRefusal() const override;
    QString deleteQuestion() const override;
    QString deleteSuccess() const override;
    void lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead) override;
    bool deleteDocument(int row, QString* message) override;

private:
    // A status of the current note: refused when the list row already holds
    // the target, else stored in its own unit of work and then shown.
    struct StatusChange {
        QString column;     // of the list grid
        QString target;     // the stored text written
        QString stored;     // the head column the target goes to ("IsCheck")
        rt::Value approver; // written to CheckMan when not null
        QString refusal, success, failure;
        QString command; // its name in the words of a lost answer ("审核")
    };
    void setStatus(const StatusChange& change);
    // A command's lost answer as every unit's is told, in its name's words,
    // then its failure or refusal as the store worded it; true when it was
    // done.
    static bool told(const bizcore::CommandOutcome& r, const QString& command);
    // The note of row as the pipeline prints it; its list row is marked too.
    bizcore::PrintRequest noteRequest(int row, const bizcore::delivery::DeliveryPrintChoice& choice);
};
