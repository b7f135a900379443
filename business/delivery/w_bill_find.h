#pragma once

#include "business/documents/document_list.h"
#include "runtime/ui/window.h"

#include <QDate>
#include <QList>
#include <QPair>

class QGroupBox;

namespace rt {
class CommandButton;
class DataWindow;
class DatePicker;
class DropDownListBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The find dialog "单据查询" of the documents (delivery notes from the list,
// the editors and the repair list; sales orders as w_bill_find_tj): a
// delivery-date range, a state of the sign-back dictionary and "a
// configured head column contains a text". It answers a bizcore::ListFind
// (also as its text form); Cancel and the close box answer a cancelled one
// and "".
class w_bill_find : public rt::ResponseWindow {
    Q_OBJECT
public:
    // What differs between the documents it finds.
    struct Variant {
        bizcore::FindFor target; // without an opener's own
        QString statusCaption = QStringLiteral("签回状态：");
        QString rangeCaption = QStringLiteral("-"); // between the two dates
        // The configured head columns offered: a layout retrieved with the
        // opener's flag, or one of its own kind without an argument.
        QString columnsLayout = QStringLiteral("dw_col_tj");
        bool columnsByFlag = true;
        bool translate = true; // captions through f_lang
    };
    // The sales orders' form: T_Bill_Dd, the order head's columns
    // (dw_col_tj_dd), "发货状态：", "至", captions as they stand.
    static Variant orders();

    w_bill_find(); // the delivery notes' form
    explicit w_bill_find(Variant variant);

    void open() override;
    void close() override;
    void cb_ok_clicked();

    // A configured head column: caption and column name.
    struct Column {
        QString cnName, colName;
    };
    // The answer of these choices over the opener's head table. The column
    // condition needs a caption found in columns whose name the head table
    // has; values are bound.
    static bizcore::ListFind buildResult(const QDate& from, const QDate& to, const QString& status,
                                         const QString& caption, const QString& typed, const QList<Column>& columns,
                                         const QString& headTable = QStringLiteral("T_Bill"));

    QString is_where;
    QString is_date;

    QGroupBox* gb_1 = nullptr;
    rt::StaticText *st_7 = nullptr, *st_8 = nullptr, *st_11 = nullptr, *st_9 = nullptr, *st_6 = nullptr;
    rt::DatePicker *dp_senddate1 = nullptr, *dp_senddate2 = nullptr;
    rt::DropDownListBox *ddplb_status = nullptr, *ddlb_tj = nullptr;
    rt::SingleLineEdit* sle_value = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;
    rt::DataWindow *dw_1 = nullptr, *dw_tj = nullptr, *dw_dict = nullptr;

    // The opener's head table and head-column flag (the message object of the open).
    bizcore::FindFor is_for;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    Variant m_variant;
    bizcore::ListFind m_result;
};
