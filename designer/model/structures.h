#pragma once

// Two records the designer library declares and nothing fills or reads:
// the bitmap header of a picture and the edit-style attributes of a column.

#include <QByteArray>
#include <QString>

struct s_bitmap {
    qint32 bmtype = 0;
    qint32 bmwidth = 0;
    qint32 bmheight = 0;
    qint32 bmwidthbytes = 0;
    qint32 bmplanes = 0;
    qint32 bmbitspixel = 0;
    QByteArray bmbits;
};

struct s_dwsyn_columneditstyle {
    QString obj_name;
    QString edit;
    QString value;
    QString ddlb_limit;
    QString ddlb_allowedit;
    QString ddlb_case;
    QString radiobuttons_columns;
    QString radiobuttons_lefttext;
    QString radiobuttons_scale;
    QString radiobuttons_thread; // spelt so, beside checkbox_threed
    QString checkbox_text;
    QString checkbox_on;
    QString checkbox_off;
    QString checkbox_lefttext;
    QString checkbox_scale;
    QString checkbox_threed;
};
