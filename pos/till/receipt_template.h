#pragma once

#include "common/f_print.h"
#include "pos/service/shop_data_service.h"

#include <QString>

// The networked till's receipt template, published at its opening for the
// receipt printing: the template's key is gv_styleid (the one current
// template value), its layout name, page geometry
// "width*height*top*left*orientation*topshift*leftshift" ("" without a page
// size), rows per page and layout text.
extern QString gv_modelname;
extern QString gv_possize;
extern qint64 gi_posrow;

namespace pos {

struct ReceiptTemplate {
    qint64 iid = 0;
    QString modelName, pageSize, syntax;
    qint64 rows = 0, isShowSort = 0;
    // The page as the print reads it from the row (TemplateGeometry::read).
    TemplateGeometry page;
    // The row's change stamp (EditStamp), when the row has one: a sale's
    // save reads it again, and the receipt prints from this copy while it
    // is the same.
    bool stamped = false;
    qint64 stamp = 0;

    // From the template row (IID, ReportDw, BillWidth, … DwSyntax); an
    // absent row gives empty values.
    static ReceiptTemplate fromRow(const Rows& answer);
    // Width and height in millimetres, margins and shifts in layout units.
    static QString pageSizeText(const rt::Value& width, const rt::Value& height, const rt::Value& top,
                                const rt::Value& left, const rt::Value& ori, const rt::Value& moveTop,
                                const rt::Value& moveLeft);
    // The stored layout text as the printing takes it: doubled quotes made
    // single, objects tagged "fore" moved to the foreground band.
    static QString layoutText(const QString& stored);

    // Made the till's current template, kept for the session.
    void publish() const;
    // The one published last (none: iid 0).
    static const ReceiptTemplate& kept();
    // Whether the kept one is the template named reportDw.
    bool names(const QString& reportDw) const;
};

} // namespace pos
