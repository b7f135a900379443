#pragma once

#include "business/stock/st_readcard.h"
#include "runtime/ui/window.h"

#include <QList>

class QLabel;

namespace rt {
class CommandButton;
class DataWindow;
class SingleLineEdit;
class StaticText;
} // namespace rt

// "读身份证": reads a resident identity card through the reader family of
// [Server] "ReadType" ("神思" RdCard, "华视" termb, "精伦" Sdtapi; any other
// value reads as "华视") and hands the ten fields back as an st_readcard
// however it is closed. Every outcome of a reader is stated in sle_msg. A
// reader library that cannot be called leaves "读卡" disabled and says so.
// Card data goes only into the fields and the record; the reader's output
// files in the program folder are deleted when the dialog closes.
class w_readcard : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_readcard, rt::ResponseWindow)
public:
    w_readcard();

    void open() override;
    void close() override;

    void cb_open_clicked();
    void cb_close_clicked();
    void cb_read_clicked();
    int fu_read_ss();
    int fu_read_hs();
    int fu_read_jl();

    // The display forms of the readers' dates.
    static QString birthForm(const QString& yyyymmdd);  // 19800101 → 1980年01月01日
    static QString dottedForm(const QString& yyyymmdd); // 20200101 → 2020.01.01

    // The reader's output files, by bare name in the program folder.
    static const QStringList& outputFiles();

    QString is_readtype;
    st_readcard st_card;

    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_3 = nullptr, *st_4 = nullptr, *st_5 = nullptr, *st_6 = nullptr,
                   *st_7 = nullptr, *st_8 = nullptr, *st_9 = nullptr, *st_10 = nullptr, *st_11 = nullptr;
    rt::SingleLineEdit *sle_name = nullptr, *sle_sex = nullptr, *sle_nation = nullptr, *sle_birth = nullptr,
                       *sle_idno = nullptr, *sle_addr = nullptr, *sle_issue = nullptr, *sle_beginterm = nullptr,
                       *sle_endterm = nullptr, *sle_newaddr = nullptr, *sle_msg = nullptr;
    QLabel* p_photo = nullptr;
    rt::CommandButton *cb_read = nullptr, *cb_ok = nullptr, *cb_open = nullptr, *cb_close = nullptr;
    rt::DataWindow* dw_card = nullptr;

    // The picture file p_photo shows ("" none).
    QString photoName() const { return m_photo; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The data fields, in the order a new read clears them.
    QList<rt::SingleLineEdit*> dataFields() const;
    void clearCard();
    // Shows a photo file of the program folder; false when it cannot be read.
    bool showPhoto(const QString& file);
    void deleteFile(const QString& file) const;
    QString folderFile(const QString& file) const;
    // The library of the family in use, and whether it can be called.
    QString libraryName() const;
    bool libraryAvailable() const;
    // Lines of a reader output file in dw_card; the row count.
    int importLines(const QString& file);

    QString m_photo;
};
