#!/usr/bin/env python3
"""Writes the grids and the cheque form of the template area into
../layouts/: dw_bill_det (delivery-note lines, for the expression check),
dw_col and dw_col_exp (column settings), dw_bill_zp, dw_pj_list,
dw_bill_pj_fkjl and dw_zp_001 (cheques). Run it, then make_print_layouts.py
(which embeds dw_zp_001 in the seed), and commit what they write."""

import os

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layouts"))
F9 = 'font.face="宋体" font.height="-9"'
F10 = 'font.face="宋体" font.height="-10"'
HEAD = 'border="6" color="33554432" background.mode="0" background.color="67108864"'
CELL = 'border="0" color="33554432" background.mode="1" background.color="553648127"'
# Widths in 宋体 9 points with a space to the next cell: a row number of
# 99,999,999, a document's total of 99,999,999.99 and a list's total of
# 9,999,999,999.99 (a column holding both takes the wider).
ROW = 290
DOC = 350
LIST = 420


def bands(header=80, detail=76, summary=0, footer=0, root="units=0 processing=1 color=1073741824"):
    return ["release 1;", "rizazarori(%s)" % root, 'header(height=%d color="536870912")' % header,
            'detail(height=%d color="536870912")' % detail, 'summary(height=%d color="536870912")' % summary,
            'footer(height=%d color="536870912")' % footer]


def table(cols, select, extra=""):
    out = []
    for i, c in enumerate(cols):
        out.append(("table(" if i == 0 else " ") + "column=(%s)" % c)
    out.append(' retrieve="%s"' % select)
    if extra:
        out.append(" " + extra + ")")
    else:
        out[-1] += ")"
    return out


def grid(name, cols, shown, select, extra="", summary=None, lang=True):
    """cols: (name, type, dbname, attrs); shown: (name, heading, width, column attrs)."""
    lines = bands(summary=80 if summary else 0)
    lines += table(["type=%s name=%s dbname=\"%s\"%s" % (t, n, db, (" " + a) if a else "") for n, t, db, a in cols],
                   select, extra)
    ids = {c[0]: i + 1 for i, c in enumerate(cols)}
    x = 9
    for col, heading, w, attrs in shown:
        text = heading if not lang or not heading else "%s~tf_Lang('%s')" % (heading, heading)
        lines.append('text(name=%s_t band=header alignment="2" text="%s" %s x="%d" y="4" height="72" width="%d" %s)'
                     % (col, text, HEAD, x, w, F9))
        if col in ids:
            lines.append('column(name=%s band=detail id=%d alignment="0" %s x="%d" y="4" height="64" width="%d" %s%s)'
                         % (col, ids[col], CELL, x, w, F9, (" " + attrs) if attrs else ""))
        else:
            lines.append('compute(name=%s band=detail alignment="2" expression="%s" %s x="%d" y="4" height="64" '
                         'width="%d" %s)' % (col, attrs, CELL, x, w, F9))
        for sname, sexpr, sfmt in (summary or {}).get(col, []):
            f = ' format="%s"' % sfmt if sfmt else ""
            if sexpr.startswith("'"):
                lines.append('text(name=%s band=summary alignment="0" text="%s" %s x="%d" y="4" height="64" '
                             'width="%d" %s)' % (sname, sexpr.strip("'"), CELL, x, w, F9))
            else:
                lines.append('compute(name=%s band=summary alignment="1" expression="%s"%s %s x="%d" y="4" '
                             'height="64" width="%d" %s)' % (sname, sexpr, f, CELL, x, w, F9))
        x += w + 9
    write(name, lines)


def write(name, lines):
    with open(os.path.join(OUT, name + ".dwo"), "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


COL_COLUMNS = [("iid", "long", "IID", "key=yes updatewhereclause=yes"), ("colname", "char(50)", "ColName", "update=yes"),
               ("cnname", "char(255)", "CnName", "update=yes"), ("collen", "long", "ColLen", "update=yes"),
               ("coltype", "char(50)", "ColType", "update=yes"), ("bt", "char(1)", "Bt", "update=yes"),
               ("showformat", "char(255)", "ShowFormat", "update=yes"),
               ("dictname", "char(255)", "DictName", "update=yes"),
               ("attribute", "char(255)", "Attribute", "update=yes"), ("sortid", "long", "SortID", "update=yes"),
               ("tableflag", "char(2)", "TableFlag", "update=yes"), ("exp", "char(32766)", "Exp", "update=yes"),
               ("coldefault", "char(255)", "ColDefault", "update=yes"),
               ("edittype", "char(255)", "EditType", "update=yes")]


def dw_col():
    cols = [(n, t, "T_Bill_Col." + db, a) for n, t, db, a in COL_COLUMNS]
    shown = [("c_row", "", ROW, "getrow()"),
             ("cnname", "项目名称", 500, "tabsequence=10 edit.limit=255 edit.autoselect=yes"),
             ("collen", "宽度", 200, "tabsequence=20 edit.autoselect=yes"),
             ("coltype", "数据类型", 240, "tabsequence=32766 protect=\"1\""),
             ("bt", "必填", 140, 'tabsequence=30 checkbox.on="1" checkbox.off="0"'),
             ("showformat", "编辑格式", 400, "tabsequence=40 edit.limit=255 edit.autoselect=yes"),
             ("dictname", "字典", 300, "tabsequence=50 edit.limit=255 edit.autoselect=yes"),
             ("edittype", "填写格式", 260, 'tabsequence=60 values="填写\t填写/选择\t选择/" ddlb.allowedit=no'),
             ("attribute", "关联属性", 300, "tabsequence=70 edit.limit=255 edit.autoselect=yes"),
             ("coldefault", "默认", 300, "tabsequence=80 edit.limit=255 edit.autoselect=yes"),
             ("exp", "表达式", 700, "tabsequence=32766 protect=\"1\"")]
    select = ("SELECT IID, ColName, CnName, ColLen, ColType, Bt, ShowFormat, DictName, Attribute, SortID, TableFlag, "
              "Exp, ColDefault, EditType FROM T_Bill_Col WHERE TableFlag = :ls_Flag ORDER BY IID")
    grid("dw_col", cols, shown, select,
         'update="T_Bill_Col" updatewhere=0 updatekeyinplace=no arguments=(("ls_Flag", string)) sort="sortid A"')


def dw_col_exp():
    cols = [("colname", "char(50)", "T_Bill_Col.ColName", ""), ("cnname", "char(255)", "T_Bill_Col.CnName", ""),
            ("sortid", "long", "T_Bill_Col.SortID", "")]
    shown = [("c_row", "", ROW, "getrow()"), ("cnname", "项目名称", 700, ""), ("colname", "列名", 500, "")]
    grid("dw_col_exp", cols, shown,
         "SELECT ColName, CnName, SortID FROM T_Bill_Col WHERE TableFlag = :ls_Flag ORDER BY IID",
         'arguments=(("ls_Flag", string)) sort="sortid A"', lang=False)


def dw_bill_zp():
    lines = bands(header=0, detail=88)
    lines += table(['type=long name=iid dbname="T_Bill_Style.IID" key=yes',
                    'type=char(255) name=stylename dbname="T_Bill_Style.StyleName"',
                    'type=char(1) name=isdefault dbname="T_Bill_Style.IsDefault"',
                    'type=char(255) name=rem dbname="T_Bill_Style.Rem"',
                    'type=char(32766) name=dwsyntax dbname="T_Bill_Style.DwSyntax"',
                    'type=char(255) name=reportdw dbname="T_Bill_Style.ReportDw"'],
                   "SELECT IID, StyleName, IsDefault, Rem, DwSyntax, ReportDw FROM T_Bill_Style "
                   "WHERE BillType = '3' ORDER BY IID")
    lines.append('bitmap(name=p_icon band=detail filename="icons\\\\candle.gif" invert="0" border="0" x="18" y="12" '
                 'height="64" width="73")')
    lines.append('column(name=reportdw band=detail id=6 alignment="0" %s x="110" y="12" height="64" width="780" %s)'
                 % (CELL, F10))
    write("dw_bill_zp", lines)


PJ = [("iid", "long", "IID"), ("billtype", "char(100)", "BillType"), ("billno", "char(40)", "BillNO"),
      ("ndate", "datetime", "NDate"), ("date_yy", "char(255)", "Date_yy"), ("date_mm", "char(255)", "Date_mm"),
      ("date_dd", "char(255)", "Date_dd"), ("date_y", "char(4)", "Date_y"), ("date_m", "char(2)", "Date_m"),
      ("date_d", "char(2)", "Date_d"), ("maker", "char(50)", "Maker"), ("isprint", "char(50)", "IsPrint"),
      ("fjxx", "char(255)", "Fjxx"), ("skr", "char(255)", "Skr"), ("billmoney", "decimal(2)", "BillMoney"),
      ("bigmoney", "char(255)", "BigMoney"), ("yt", "char(255)", "Yt"), ("password", "char(255)", "Password"),
      ("bankname", "char(255)", "BankName"), ("bankacc", "char(255)", "BankAcc"), ("bankno", "char(255)", "BankNO")]
PJ_SELECT = ", ".join(db for _, _, db in PJ)


def dw_pj_list():
    cols = [(n, t, "T_Bill_Pj." + db, "key=yes" if n == "iid" else "") for n, t, db in PJ]
    shown = [("ndate", "日期", 300, 'format="yyyy-mm-dd"'), ("billno", "票号", 300, ""), ("skr", "收款人", 500, ""),
             ("billmoney", "开票金额", DOC, 'format="########0.00" alignment="1"'), ("yt", "用途", 400, ""),
             ("bankname", "付款行名称", 500, ""), ("bankacc", "出票人账号", 500, ""), ("bankno", "行号", 300, ""),
             ("maker", "开票人", 240, "")]
    grid("dw_pj_list", cols, shown,
         "SELECT %s FROM T_Bill_Pj WHERE NDate >= :ldt_Start AND NDate <= :ldt_End AND Skr LIKE :ls_Skr || '%%' ORDER BY IID"
         % PJ_SELECT,
         'arguments=(("ldt_Start", datetime),("ldt_End", datetime),("ls_Skr", string))')


def dw_bill_pj_fkjl():
    names = [("checkit", "long"), ("iid", "long"), ("billno", "char(255)"), ("nyear", "long"), ("nmonth", "long"),
             ("billtype", "char(255)"), ("jd", "long"), ("ndate", "datetime"), ("billdate", "datetime"),
             ("suppid", "char(255)"), ("suppname", "char(255)"), ("address", "char(255)"),
             ("salesmanname", "char(255)"), ("paytypename", "char(255)"), ("tel", "char(255)"),
             ("billmoney", "decimal(2)"), ("paymoney", "decimal(2)"), ("yhmoney", "decimal(2)"),
             ("qkmoney", "decimal(2)"), ("rcdman", "char(255)"), ("rem", "char(255)")]
    cols = [(n, t, n, 'values="\t1/\t0/"' if n == "checkit" else "") for n, t in names]
    buy = ("SELECT 0 AS CheckIT, IID, ShowNO AS BillNO, NYear, NMonth, '进货' AS BillType, Jd, NDate, BillDate, SuppID, "
           "SuppName, Address, SalesmanName, PayTypeName, Tel, BillMoney, PayMoney, YhMoney, QkMoney, RcdMan, Rem "
           "FROM T_BillIn WHERE NDate >= :ldt_Start AND NDate <= :ldt_End")
    pay = ("SELECT 0, IID, BillNO, NYear, NMonth, '付款', Jd, NDate, BillDate, SuppID, SuppName, Address, SalesmanName, "
           "PayTypeName, Tel, 0.00, PayMoney, 0.00, PayMoney * -1, RcdMan, Rem "
           "FROM T_BillInPay WHERE NDate >= :ldt_Start AND NDate <= :ldt_End")
    # The money and its totals in one format: the cents shown.
    tot = "########0.00;-########0.00; "
    money = 'format="%s" alignment="1"' % tot
    shown = [("billno", "单号", 360, ""), ("billdate", "开单日期", 420, 'format="[shortdate] [time]"'),
             ("suppname", "收款单位", 500, ""), ("billtype", "类型", 160, ""), ("billmoney", "应付金额", LIST, money),
             ("paymoney", "实付金额", LIST, money), ("qkmoney", "欠款金额", LIST, money),
             ("yhmoney", "优惠金额", LIST, money),
             ("rcdman", "经办人", 240, ""), ("rem", "备注", 400, "")]
    summary = {"billno": [("c_count", "f_Lang('合计：') + string(count(iid for all))", None)],
               "billmoney": [("s_billmoney", "sum(billmoney for all)", tot)],
               "paymoney": [("s_paymoney", "sum(paymoney for all)", tot)],
               "qkmoney": [("s_qkmoney", "sum(qkmoney for all)", tot)],
               "yhmoney": [("s_yhmoney", "sum(yhmoney for all)", tot)]}
    # The purchases, then the payments, each in key order: the database's
    # own order, made deterministic.
    outer = ", ".join(["CheckIT", "IID", "BillNO", "NYear", "NMonth", "BillType", "Jd", "NDate", "BillDate", "SuppID",
                       "SuppName", "Address", "SalesmanName", "PayTypeName", "Tel", "BillMoney", "PayMoney", "YhMoney",
                       "QkMoney", "RcdMan", "Rem"])
    union = ("SELECT %s FROM (%s UNION ALL %s) r ORDER BY r.Part, r.IID"
             % (outer, buy.replace("SELECT 0 AS CheckIT", "SELECT 1 AS Part, 0 AS CheckIT", 1),
                pay.replace("SELECT 0,", "SELECT 2, 0,", 1)))
    grid("dw_bill_pj_fkjl", cols, shown, union,
         'arguments=(("ldt_Start", datetime),("ldt_End", datetime))', summary)


def dw_zp_001():
    """The cheque over its picture (22.5 x 8 cm): stub at the left, body at the
    right, the fields placed on the picture's lines (1 unit = 7/16 of its pixels
    across, 1/2 down)."""
    lines = bands(header=0, detail=1240, root="units=0 processing=0 color=1073741824 print.paper.size=256 "
                  "print.custompage.width=225 print.custompage.length=80 print.margin.top=0 print.margin.bottom=0 "
                  "print.margin.left=0 print.margin.right=0")
    cols = ["type=%s name=%s dbname=\"T_Bill_Pj.%s\"%s" % (t, n, db, " key=yes updatewhereclause=yes update=yes"
                                                               if n == "iid" else " update=yes") for n, t, db in PJ]
    lines += table(cols, "SELECT %s FROM T_Bill_Pj WHERE IID = :ll_IID" % PJ_SELECT,
                   'update="T_Bill_Pj" updatewhere=0 updatekeyinplace=no arguments=(("ll_IID", number))')
    lines.append('bitmap(name=p_back band=detail filename="ZpImg\\\\工商银行支票.png" invert="0" border="0" x="0" '
                 'y="0" height="1216" width="3895")')
    ids = {n: i + 1 for i, (n, _, _) in enumerate(PJ)}
    tab = [10]

    def field(name, col, x, y, w, h=64, align=0, fmt=None, tip=None, tabbed=True):
        attrs = 'tabsequence=%d' % tab[0] if tabbed else 'tabsequence=32766'
        if tabbed:
            tab[0] += 10
        f = ' format="%s"' % fmt if fmt else ""
        t = ' tooltip.tip="%s"' % tip if tip else ""
        lines.append('column(name=%s band=detail id=%d alignment="%d" %s %s x="%d" y="%d" height="%d" width="%d"%s%s '
                     'edit.autoselect=yes %s)' % (name, ids[col], align, attrs, CELL, x, y, h, w, f, t, F10))

    # body
    field("date_yy", "date_yy", 1509, 184, 440, align=2)
    field("date_mm", "date_mm", 2069, 184, 280, align=2)
    field("date_dd", "date_dd", 2400, 184, 320, align=2)
    field("bankname", "bankname", 3269, 184, 580)
    field("skr", "skr", 1257, 304, 1560, tip="双击可选择收款人")
    field("bankacc", "bankacc", 3269, 304, 580)
    field("bigmoney", "bigmoney", 1211, 520, 1700, 80)
    field("yt", "yt", 1189, 684, 1380)
    field("password", "password", 3063, 684, 780)
    field("bankno", "bankno", 3063, 804, 780)
    field("billno", "billno", 3260, 40, 600, align=1)
    # stub
    field("fjxx", "fjxx", 46, 250, 800, 110)
    field("date_y", "date_y", 300, 464, 220, align=2)
    field("date_m", "date_m", 652, 464, 80, align=2)
    field("date_d", "date_d", 804, 464, 80, align=2)
    field("skr_1", "skr", 251, 604, 580, tabbed=False)
    field("billmoney", "billmoney", 251, 744, 580, fmt="########0.00")
    field("yt_1", "yt", 251, 884, 580, tabbed=False)
    # the digit boxes, fen at the right
    lines.append('compute(name=c_money band=detail visible="0" alignment="0" expression="if(billmoney = 0,\'\',  '
                 '\'￥\' + String( long(round(billmoney * 100, 0)) ))" %s x="46" y="1120" height="64" width="600" '
                 'font.face="Tahoma" font.height="-12")' % CELL)
    for k in range(1, 12):
        x = 3607 - (k - 1) * 67
        lines.append('compute(name=compute_%d band=detail alignment="2" expression="if(len(c_money) >= %d, '
                     'Left(Right(c_money,%d) ,1),\'\')" %s x="%d" y="524" height="60" width="60" %s)'
                     % (k + 1, k, k, CELL, x, F10))
    write("dw_zp_001", lines)


if __name__ == "__main__":
    dw_col()
    dw_col_exp()
    dw_bill_zp()
    dw_pj_list()
    dw_bill_pj_fkjl()
    dw_zp_001()
