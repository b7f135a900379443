#!/usr/bin/env python3
"""Writes the sales report layouts (business/reports/layouts/dw_rpt_*.dwo).

Every sales report totals the lines of the delivery notes that are not
voided and were delivered in the period, optionally for one chosen customer
code and one chosen product code, compared exactly ("" for all). Periods
are the year, quarter, month and day of SendDate, the date the period is
selected by; a day is one row whatever the times of its notes. Customer and
product reports group by the name written on the note or line, so that
namesakes share a row (a shop's: the chain's office reads the customers'
and salesmen's by shop). Run from the project folder:

    python3 business/reports/gen/make_report_layouts.py [folder]

The layouts go to the folder given, else to business/reports/layouts.
"""

import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "layouts")

ARGS = 'arguments=(("ldt_Start", datetime) ("ldt_End", datetime) ("ls_Prod", string) ("ls_Cust", string))'
# A note's lines are those of its shop: on a chain's database every shop's
# numbers run alike (the first edition's RegID is NULL, and matches as '').
NOTE_LINES = ("FROM T_Bill A JOIN T_BillDetail B ON A.BillNO = B.BillNO "
              "AND COALESCE(A.RegID, '') = COALESCE(B.RegID, '')")
COUNTED = ("WHERE A.SendDate >= :ldt_Start AND A.SendDate <= :ldt_End AND COALESCE(A.IsCancel, 0) = 0 "
           "AND (:ls_Cust = '' OR B.CustID = :ls_Cust) AND (:ls_Prod = '' OR B.ProductID = :ls_Prod)")
FROM = NOTE_LINES + " " + COUNTED
# The layouts the chain's office reads for 全部门店 (name + "_shops") keep
# each shop's partners and salesmen apart: the rows go by the shop first,
# shown as its code and name in a column of their own. They are read on a
# chain's database only, which has T_ShopLogin.
# The year's lines are summed by shop first and the sums named after: the
# shop's name in the groups' keys made their hash outgrow its memory (客户
# 分类日报 of 40 shops' year: 3.8 s, 3.5 s so).
# A shop's code is its number's digits (the chain's shops' codes), so the
# shops' rows match and group by it as plain text, exactly as the case-blind
# comparison would, without lowering it for every line (客户分类日报 of 40
# shops' year: 3.0 to 3.6 s became 2.6 to 3.1 s with the day below).
SHOP_FROM = ("FROM T_Bill A JOIN T_BillDetail B ON A.BillNO = B.BillNO "
             "AND CAST(A.RegID AS text) = CAST(B.RegID AS text) " + COUNTED)
SHOP_JOIN = "LEFT JOIN T_ShopLogin S ON CAST(S.RegID AS text) = G.RegID"
SHOP_LABEL = "CASE WHEN COALESCE(S.ShopName, '') = '' THEN G.RegID ELSE G.RegID || ' ' || S.ShopName END"
SHOP_ORDER = ["length(G.RegID)", "G.RegID"]  # codes as numbers: 2 before 10
# "40 分店40号" whole: a chain's shop code and name.
SHOP_WIDTH = 430
QUARTER = ("CASE WHEN month(A.SendDate) <= 3 THEN 1 WHEN month(A.SendDate) <= 6 THEN 2 "
           "WHEN month(A.SendDate) <= 9 THEN 3 ELSE 4 END")
KEYS = {
    "year": ("year(A.SendDate)", "NYear", "long"),
    "quarter": (QUARTER, "Jd", "long"),
    "month": ("month(A.SendDate)", "NMonth", "long"),
    "day": ("day(A.SendDate)", "NDay", "long"),
}

MONEY = "###,###,##0.00;-###,###,##0.00; "
WHOLE = "###,###,###;-###,###,###; "
FRACTION = "###,###,##0.######;-###,###,##0.######; "
# Quantities show the decimals they have: whole sums as whole numbers.
def quantity(expr):
    return "%s\tif(mod(%s,1) <> 0, '%s', '%s')" % (WHOLE, expr, FRACTION, WHOLE)
TWO_OR_MORE = "########0.00####;-########0.00####; "
# The in/out summary shows its zeros: a product without documents reads 0.
MONEY_ZEROS = "###,###,##0.00;-###,###,##0.00"
WHOLE_ZEROS = "###,###,##0;-###,###,##0"
FRACTION_ZEROS = "###,###,##0.######;-###,###,##0.######"
def quantity_zeros(expr):
    return "%s\tif(mod(%s,1) <> 0, '%s', '%s')" % (WHOLE_ZEROS, expr, FRACTION_ZEROS, WHOLE_ZEROS)

FONT = 'font.face="宋体" font.height="-12" font.weight="400" font.charset="134"'
# A money or total cell holds a chain's year, "9,999,999,999.99", in FONT
# inside its frame (610), and a space before the cell beside it: narrower,
# the runtime would show it as "###", or run it into its neighbour.
YEAR = 626


# A unit price cell holds "99,999.99" and that space.
PRICE = 373
# The product x day table's day cells: a report's total "9,999,999,999" and
# a space in DAY_FONT, DAY_LINE days a line.
DAY_FONT = 'font.face="宋体" font.height="-9" font.weight="400" font.charset="134"'
DAY_CELL = 400
DAY_LINE = 16


def year(w):
    return max(w, YEAR)


def widened(widths):
    """What the money and total cells of those widths grow by together."""
    return sum(year(w) - w for w in widths)
TEXT_COLOUR = 'color="33554432"'
CLEAR = 'background.mode="1" background.color="553648127"'
WHITE = 'background.mode="2" background.color="16777215"'


def q(s):
    return s.replace('~', '~~').replace('"', '~"').replace('\t', '~t')


def text(name, band, x, y, w, h, content, align="2", border="0", font=FONT, back=CLEAR, visible=True):
    vis = '' if visible else ' visible="0"'
    return ('text(name=%s band=%s alignment="%s" text="%s" border="%s" %s x="%d" y="%d" height="%d" width="%d" %s %s%s)'
            % (name, band, align, q(content), border, TEXT_COLOUR, x, y, h, w, font, back, vis))


def column(name, cid, x, w, fmt, align, y=0, font=FONT):
    return ('column(name=%s band=detail id=%d alignment="%s" format="%s" border="2" %s x="%d" y="%d" height="76" width="%d" %s %s)'
            % (name, cid, align, q(fmt), TEXT_COLOUR, x, y, w, font, CLEAR))


def compute(name, band, x, y, w, h, expr, fmt, align, border="2", back=CLEAR, font=FONT):
    return ('compute(name=%s band=%s alignment="%s" expression="%s" format="%s" border="%s" %s x="%d" y="%d" height="%d" width="%d" %s %s)'
            % (name, band, align, q(expr), q(fmt), border, TEXT_COLOUR, x, y, h, w, font, back))


def sales(name, title, keys, cols, title_x, unit_x, date_x, user_x, page_x=1166, weight=False, shops=False):
    """keys: (select expression, result name, layout type) in GROUP BY order;
    cols: (object, caption, x, width, cell, totals) left to right, cell being
    ("column", format, align) or ("compute", expression, format, align).
    shops: also the layout name + "_shops", its rows by shop first."""
    if shops:
        shop_sales(name, title, keys, cols, title_x, unit_x, date_x, user_x, page_x, weight)
    sales_layout(name, title, keys, cols, title_x, unit_x, date_x, user_x, page_x, weight)


def shop_sales(name, title, keys, cols, title_x, unit_x, date_x, user_x, page_x, weight):
    """The report by shop: the shop's column first, "合计" under it, the
    other columns moved right by its width."""
    shift = SHOP_WIDTH + 5
    x0 = cols[0][2]
    moved = [("shop", "门店", x0, SHOP_WIDTH, ("column", "[general]", "0"), ("text", "s_shop", "合计"))]
    for i, (obj, caption, x, w, cell, total) in enumerate(cols):
        if i == 0 and total[0] == "text":
            total = ("text", total[1], "")
        moved.append((obj, caption, x + shift, w, cell, total))
    sales_layout(name + "_shops", title, [(SHOP_LABEL, "Shop", "char(255)")] + keys, moved, title_x + shift // 2,
                 unit_x + shift, date_x, user_x, page_x, weight, shops=True)


def sales_layout(name, title, keys, cols, title_x, unit_x, date_x, user_x, page_x, weight, shops=False):
    table = []
    selects = []
    for expr, alias, typ in keys:
        table.append((alias.lower(), typ, alias))
        selects.append("%s AS %s" % (expr, alias))
    sums = [("amount", "decimal(6)", "SUM(COALESCE(B.Amount, 0)) AS Amount")]
    if weight:
        # The weight is the lines' total weight.
        sums.append(("zl", "decimal(6)", "SUM(COALESCE(B.Zzl, 0)) AS ZL"))
    sums += [("inmoney", "decimal(2)", "SUM(COALESCE(B.InMoney, 0)) AS InMoney"),
             ("billmoney", "decimal(2)", "SUM(COALESCE(B.BillMoney, 0)) AS BillMoney"),
             ("lr", "decimal(2)", "SUM(COALESCE(B.Lr, 0)) AS Lr")]
    group = [k[0] for k in keys]
    if shops:
        # A day's groups are keyed by its date, one cast a line instead of
        # three parts, and parted after: the same groups in the same order.
        own = keys[1:]
        parted = []
        if own[-len(DAY):] == DAY:
            own = own[:-len(DAY)] + [("CAST(A.SendDate AS date)", "SendDay", None)]
            parted = ["%s AS %s" % (k[0].replace("A.SendDate", "G.SendDay"), k[1]) for k in DAY]
        inner = ["CAST(A.RegID AS text) AS RegID"] + ["%s AS %s" % (k[0], k[1]) for k in own] \
            + [s[2] for s in sums]
        named = ["G." + k[1] for k in own if k[1] != "SendDay"] + parted \
            + ["G." + s[2].split(" AS ")[1] for s in sums]
        sql = "SELECT %s, %s FROM (SELECT %s %s GROUP BY %s) G %s ORDER BY %s" % (
            selects[0], ", ".join(named), ", ".join(inner), SHOP_FROM,
            ", ".join(["CAST(A.RegID AS text)"] + [k[0] for k in own]), SHOP_JOIN,
            ", ".join(SHOP_ORDER + ["G." + k[1] for k in own]))
    else:
        sql = "SELECT %s, %s %s GROUP BY %s ORDER BY %s" % (
            ", ".join(selects), ", ".join(s[2] for s in sums), FROM, ", ".join(group), ", ".join(group))
    names = [t[0] for t in table] + [s[0] for s in sums]
    types = [t[1] for t in table] + [s[1] for s in sums]
    out = ['release 1;',
           'rizazarori(units=0 processing=0 color=1073741824)',
           'header(height=388 color="536870912")', 'detail(height=80 color="536870912")',
           'summary(height=84 color="536870912")', 'footer(height=88 color="536870912")']
    tcols = []
    for n, t in zip(names, types):
        tcols.append('column=(type=%s name=%s dbname="%s")' % (t, n, n))
    out.append('table(' + "\n ".join(tcols) + '\n retrieve="%s" %s)' % (q(sql), ARGS))
    wide = name.startswith(("dw_rpt_car", "dw_rpt_ywy"))
    out.append(text("t_title", "header", title_x, 20, 1143 if wide else 795, 132, title,
                    font='font.face="Arial" font.height="-20" font.weight="700" font.charset="0"'))
    out.append(text("t_title2", "header", 27, 216, 2281, 72, "日期：", align="0"))
    out.append(text("t_unit", "header", unit_x, 212, 311, 72, "单位：元", align="0"))
    for obj, caption, x, w, cell, total in cols:
        out.append(text(obj + "_t", "header", x, 308, w, 80, caption, border="2"))
        if cell[0] == "column":
            out.append(column(obj, names.index(obj) + 1, x, w, cell[1], cell[2]))
        else:
            out.append(compute(obj, "detail", x, 0, w, 76, cell[1], cell[2], cell[3]))
        if total[0] == "text":
            out.append(text(total[1], "summary", x, 0, w, 76, total[2], border="2"))
        else:
            out.append(compute("s_" + obj, "summary", x, 0, w, 76, "sum(%s for all)" % obj, total[1], cell[-1]))
    out.append(compute("c_printdate", "footer", 27, 8, 878, 72, "'打印日期：' + string(today(),'yyyy-mm-dd')",
                       "[GENERAL]", "0", border="0", back=WHITE))
    out.append(compute("c_page", "footer", page_x, 8, 859, 68,
                       "'第' + string(page()) + ' 页，共 ' + string(pageCount()) + '页'", "[general]", "0",
                       border="0", back=WHITE))
    preparer(out, date_x, user_x)
    write(name, out)


def preparer(out, x, user_x=None):
    """The preparer label and, after it, the user the window writes in."""
    out.append(text("t_date", "footer", x, 8, 229, 72, "制表：", align="0", back=WHITE))
    out.append(text("t_user", "footer", x + 234 if user_x is None else user_x, 8, 347, 72, "", align="0", back=WHITE))


def write(name, lines):
    with open(os.path.join(OUT, name + ".dwo"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


NUMBERS = (466, 567, 567, 567)


def numbers(x, widths=NUMBERS, qty=None, weight=None):
    """The quantity, (weight,) sales, cost and profit cells from x, each
    wide enough for a year (widened(widths) wider than widths)."""
    qty_fmt = qty or quantity("amount")
    qty_total = quantity("sum(amount for all)") if qty is None else qty
    cols = []
    w = [year(v) for v in widths]
    i = 0
    cols.append(("amount", "数量", x, w[i], ("column", qty_fmt, "1"), ("sum", qty_total)))
    x += w[i] + 5
    i += 1
    if weight:
        cols.append(("zl", "重量", x, w[i], ("column", weight, "0"), ("sum", weight)))
        x += w[i] + 5
        i += 1
    for obj, cap in (("billmoney", "销售额"), ("inmoney", "成本"), ("lr", "利润")):
        cols.append((obj, cap, x, w[i], ("column", MONEY, "1"), ("sum", MONEY)))
        x += w[i] + 5
        i += 1
    return cols


def beside(extra, title_x, unit_x, date_x, user_x, page_x=1166):
    """The title, unit, preparer and page places of a report whose cells
    grew by extra: the title and the page number stay centred, the unit and
    the preparer at the right."""
    return title_x + extra // 2, unit_x + extra, date_x + extra, user_x + extra, page_x + extra // 2


DAY = [KEYS["year"], KEYS["month"], KEYS["day"]]
# A day is labelled from its parts: no moment is read for each row.
DAY_LABEL = "date(string(nyear) + '-' + string(nmonth) + '-' + string(nday))"
QUARTERS = [KEYS["year"], KEYS["quarter"]]
YEARS = [KEYS["year"]]
MONTHS = [KEYS["year"], KEYS["month"]]
QUARTER_LABEL = "string(nyear) + '年'+string(jd) + '季度'"
MONTH_LABEL = "string(nyear) + '-'+string(nmonth,'00')"
MONTH_NAME = "string(nyear) + '年'+string(nmonth) + '月'"
YEAR_LABEL = "string(nyear)"


def period_reports():
    first = {
        "dw_rpt_yb": ("商品销售月报", MONTHS, ("c_month", "月份", ("compute", MONTH_NAME, "[GENERAL]", "0"),
                                               "s_c_month")),
        "dw_rpt_rb": ("商品销售日报", DAY, ("billdate", "日期", ("compute", DAY_LABEL, "yyyy-mm-dd", "0"), "s_billdate")),
        "dw_rpt_jb": ("商品销售季报", QUARTERS, ("c_month", "季度", ("compute", QUARTER_LABEL, "[GENERAL]", "0"),
                                               "s_c_month")),
        "dw_rpt_nb": ("商品销售年报", YEARS, ("c_month", "年度", ("compute", YEAR_LABEL, "[GENERAL]", "0"), "s_c_month")),
    }
    for name, (title, keys, (obj, cap, cell, total)) in first.items():
        cols = [(obj, cap, 23, 498, cell, ("text", total, "合计"))] + numbers(526)
        sales(name, title, keys, cols, *beside(widened(NUMBERS), 1033, 2368, 2126, 2360))


def car_report():
    keys = [("A.CarID", "CarID", "char(255)")]
    cols = [("carid", "送货车号", 23, 498, ("column", "[general]", "0"), ("text", "s_carid", "合计"))] + numbers(526)
    sales("dw_rpt_car", "销售报表(送货车号)", keys, cols, *beside(widened(NUMBERS), 1033, 2368, 2126, 2360))


def salesman_report():
    # Every line counts, as in the other sales reports: its totals are the
    # monthly and daily reports' totals. No name and an empty one are one row.
    keys = [("COALESCE(A.SalesmanName, '')", "SalesmanName", "char(255)")]
    cols = [("salesmanname", "业务员", 23, 498, ("column", "[general]", "0"), ("text", "s_salesmanname", "合计"))] \
        + numbers(526)
    # Each shop's salesmen are its own: for 全部门店 a name is one row a shop.
    sales("dw_rpt_ywy", "销售报表(业务员)", keys, cols, *beside(widened(NUMBERS), 1033, 2368, 2126, 2360), shops=True)


def name_reports():
    cust = ("A.CustName", "CustName", "char(50)")
    prod = ("B.ProductName", "ProductName", "char(50)")
    empty = ("text", "t_1", "")
    specs = [
        ("dw_rpt_khrb", "客户分类日报", [cust] + DAY, "custname", "客户", 18, 571,
         ("billdate", "日期", 448, ("compute", DAY_LABEL, "yyyy-mm-dd", "0")), None, (1294, 2903, 2665, 2899, 1166)),
        ("dw_rpt_khjb", "客户分类季报", [cust] + QUARTERS, "custname", "客户", 23, 667,
         ("c_month", "季度", 498, ("compute", QUARTER_LABEL, "[GENERAL]", "0")), None, (1307, 3045, 2789, 3022, 1166)),
        ("dw_rpt_khyb", "客户分类月报", [cust] + MONTHS, "custname", "客户", 23, 677,
         ("c_month", "月份", 329, ("compute", MONTH_LABEL, "[GENERAL]", "0")), None, (1362, 2889, 2638, 2872, 1678)),
        ("dw_rpt_khnb", "客户分类年报", [cust] + YEARS, "custname", "客户", 23, 681,
         ("c_month", "年度", 256, ("compute", YEAR_LABEL, "[GENERAL]", "0")), None, (1307, 2889, 2638, 2872, 1678)),
        ("dw_rpt_spnb", "商品分类年报", [prod] + YEARS, "productname", "商品", 23, 791,
         ("c_month", "年度", 375, ("compute", YEAR_LABEL, "[GENERAL]", "0")), (393, 402, 462, 434, 471),
         (1307, 3045, 2789, 3022, 1166)),
        ("dw_rpt_spjb", "商品分类季报", [prod] + QUARTERS, "productname", "商品", 23, 667,
         ("c_month", "季度", 498, ("compute", QUARTER_LABEL, "[GENERAL]", "0")), (370, 421, 498, 489, 434),
         (1307, 3045, 2789, 3022, 1166)),
        ("dw_rpt_spyb", "商品分类月报", [prod] + MONTHS, "productname", "商品", 23, 709,
         ("c_month", "月份", 297, ("compute", MONTH_LABEL, "[GENERAL]", "0")), (370, 389, 494, 453, 453),
         (1362, 2889, 2638, 2872, 1678)),
        # Days first: the rows come by date.
        ("dw_rpt_sprb", "商品分类日报", DAY + [prod], "productname", "商品", 14, 622,
         ("billdate", "日期", 448, ("compute", DAY_LABEL, "yyyy-mm-dd", "0")), (466, 498, 521, 434, 453),
         (1294, 2903, 2702, 2936, 1166)),
    ]
    for name, title, keys, nameobj, namecap, x, w, (pobj, pcap, pw, pcell), widths, place in specs:
        cols = [(nameobj, namecap, x, w, ("column", "[general]", "0"), ("text", "s_" + nameobj, "合计")),
                (pobj, pcap, x + w + 5, pw, pcell, empty)]
        start = x + w + 5 + pw + 5
        # Their quantities read as the other reports' ("2,400,052"), the
        # weight with its decimals.
        if widths:
            cols += numbers(start, widths, weight=TWO_OR_MORE)
        else:
            cols += numbers(start)
        title_x, unit_x, date_x, user_x, page_x = beside(widened(widths or NUMBERS), *place)
        # Customers are each shop's own, products of one name one row across
        # the chain: only the customers' reports have rows by shop.
        sales(name, title, keys, cols, title_x, unit_x, date_x, user_x, page_x, weight=bool(widths),
              shops=nameobj == "custname")


def shipping_list():
    # The notes themselves; a chosen customer is the note's, a chosen product
    # one of its lines (of the note's own shop).
    for shops in (False, True):
        shipping_layout(shops)


def shipping_layout(shops):
    """The shipping list; for 全部门店 (shops) the shop's column first and
    the notes by shop."""
    # A year of every shop's notes in the order of the office's index on
    # it (ix_office_bill_order, a chain's): the shop and the number by their
    # lowered text (the order the case-blind column's own gives), read in
    # order and sent as they are read instead of sorted whole (2.3 s to
    # 1.3 s over 800,008 notes). The shop's name comes from the shops' names
    # read once: a join by hashing would lose the order, a look-up a note
    # cost 3 s.
    shop = (", COALESCE(A.RegID || ' ' || NULLIF((SELECT jsonb_object_agg(lower(CAST(S.RegID AS text)), "
            "S.ShopName) FROM T_ShopLogin S) ->> lower(CAST(A.RegID AS text)), ''), A.RegID) AS Shop"
            if shops else "")
    join = ""
    order = "length(CAST(A.RegID AS text)), lower(CAST(A.RegID AS text)), " if shops else ""
    number = "lower(CAST(A.BillNO AS text))" if shops else "A.BillNO"
    sql = ("SELECT A.OrderNO, A.Tel, A.LinkMan, A.QkMoney, A.Rem1%s FROM T_Bill A%s "
           "WHERE A.SendDate >= :ldt_Start AND A.SendDate <= :ldt_End AND COALESCE(A.IsCancel, 0) = 0 "
           "AND (:ls_Cust = '' OR A.CustID = :ls_Cust) "
           "AND (:ls_Prod = '' OR EXISTS (SELECT 1 FROM T_BillDetail B WHERE B.BillNO = A.BillNO "
           "AND COALESCE(B.RegID, '') = COALESCE(A.RegID, '') "
           "AND B.ProductID = :ls_Prod)) ORDER BY %sA.SendDate, %s" % (shop, join, order, number))
    shift = SHOP_WIDTH + 5 if shops else 0
    out = ['release 1;',
           'rizazarori(units=0 processing=0 color=1073741824)',
           'header(height=392 color="536870912")', 'detail(height=80 color="536870912")',
           'summary(height=0 color="536870912")', 'footer(height=0 color="536870912")',
           'table(column=(type=char(255) name=orderno dbname="OrderNO")\n'
           ' column=(type=char(255) name=tel dbname="Tel")\n'
           ' column=(type=char(255) name=linkman dbname="LinkMan")\n'
           ' column=(type=decimal(2) name=qkmoney dbname="QkMoney")\n'
           ' column=(type=char(255) name=rem1 dbname="Rem1")\n'
           + (' column=(type=char(255) name=shop dbname="Shop")\n' if shops else '') +
           ' retrieve="%s" %s)' % (q(sql), ARGS)]
    out.append(text("t_title", "header", 1143 + (shift + widened((567,))) // 2, 36, 795, 132, "发货清单",
                    font='font.face="Arial" font.height="-20" font.weight="700" font.charset="0"'))
    # Hidden but for the chain's office, whose sheet names its period and
    # shops: as wide as the room left of the sender's phone.
    grow = widened((567,))
    out.append(text("t_title2", "header", 27, 216, 2153 + shift + grow - 27 - 18, 72, "日期：", align="0",
                    visible=False))
    out.append(text("t_2", "header", 2153 + shift + grow, 212, 439, 72, "发货人电话："))
    out.append(compute("compute_1", "header", 2601 + shift + grow, 212, 1006, 72, "f_getkey('手机号码')", "[GENERAL]",
                       "0", border="0"))
    grow = widened((567,))
    cols = [("orderno", "城市", 18, 677, "0", 1), ("linkman", "收货人", 699, 649, "0", 3),
            ("tel", "收货人电话", 1353, 914, "0", 2), ("qkmoney", "代收货款", 2272, year(567), "1", 4),
            ("rem1", "常用物流", 2843 + grow, 805, "0", 5)]
    cols = [(obj, cap, x + shift, w, align, cid) for obj, cap, x, w, align, cid in cols]
    if shops:
        cols.insert(0, ("shop", "门店", 18, SHOP_WIDTH, "0", 6))
    for obj, cap, x, w, align, cid in cols:
        out.append(text(obj + "_t", "header", x, 308, w, 80, cap, border="2"))
        out.append(column(obj, cid, x, w, "[general]", align))
    write("dw_rpt_fhqd_shops" if shops else "dw_rpt_fhqd", out)


def day_table():
    """The product x day table: its rows are made by the window from the lines
    of dw_rpt_spxs_data, so the layout is never retrieved."""
    days = ["c%02d" % d for d in range(1, 32)]
    cols = [("productid", "char(255)"), ("productname", "char(255)"), ("gg", "char(255)"), ("unit", "char(255)"),
            ("price", "decimal(2)")] + [(d, "decimal(6)") for d in days] + [("totalnum", "decimal(6)"),
                                                                              ("totalmoney", "decimal(2)")]
    # The days on two lines a row, 1 to 16 above 17 to 31, in a face three
    # points smaller: each day's cell and its total hold a report's total
    # (9,999,999,999), and the table keeps to the two turned sheets across
    # it took with one line of narrow cells (31 cells that wide on one line
    # would take four).
    out = ['release 1;',
           'rizazarori(units=0 processing=0 color=1073741824)',
           'header(height=468 color="536870912")', 'detail(height=156 color="536870912")',
           'summary(height=160 color="536870912")', 'footer(height=88 color="536870912")']
    out.append('table(' + "\n ".join('column=(type=%s name=%s dbname="%s")' % (t, n, n) for n, t in cols)
               + '\n retrieve="SELECT ProductID FROM T_BillDetail WHERE 1 = 0")')
    ids = {n: i + 1 for i, (n, t) in enumerate(cols)}
    x = 18
    heads = [("productname", "品名", 480, "0"), ("gg", "规格", 426, "0"), ("unit", "单位", 150, "0"),
             ("price", "均价", PRICE, "1")]
    out.append(text("t_title", "header", 1426, 20, 1100, 132, "商品销售明细表",
                    font='font.face="Arial" font.height="-20" font.weight="700" font.charset="0"'))
    out.append(text("t_title2", "header", 27, 216, 2281, 72, "日期：", align="0"))
    out.append(text("t_unit", "header", 3026, 212, 311, 72, "单位：元", align="0"))
    for n, cap, w, align in heads:
        out.append(text(n + "_t", "header", x, 308, w, 160, cap, border="2"))
        out.append(column(n, ids[n], x, w, MONEY if n == "price" else "[general]", align))
        if n == "productname":
            out.append(text("s_productname", "summary", x, 0, w, 76, "合计", border="2"))
        else:
            out.append(text("s_" + n, "summary", x, 0, w, 76, "", border="2"))
        x += w + 5
    for i, d in enumerate(days):
        line, slot = divmod(i, DAY_LINE)
        dx = x + slot * (DAY_CELL + 5)
        out.append(text(d + "_t", "header", dx, 308 + 80 * line, DAY_CELL, 80, str(i + 1), border="2", font=DAY_FONT))
        out.append(column(d, ids[d], dx, DAY_CELL, quantity(d), "1", y=80 * line, font=DAY_FONT))
        out.append(compute("s_" + d, "summary", dx, 80 * line, DAY_CELL, 76, "sum(%s for all)" % d,
                           quantity("sum(%s for all)" % d), "1", font=DAY_FONT))
    x += DAY_LINE * (DAY_CELL + 5)
    total = " + ".join(days)
    # The month's totals hold a year, as every total does.
    w = year(302)
    out.append(text("c_sum_t", "header", x, 308, w, 160, "数量合计", border="2"))
    out.append(compute("c_sum", "detail", x, 0, w, 76, total, quantity(total), "1"))
    out.append(compute("s_c_sum", "summary", x, 0, w, 76, "sum(c_sum for all)", quantity("sum(c_sum for all)"), "1"))
    x += w + 5
    w = year(340)
    out.append(text("c_summoney_t", "header", x, 308, w, 160, "金额合计", border="2"))
    out.append(compute("c_summoney", "detail", x, 0, w, 76, "totalmoney", MONEY, "1"))
    out.append(compute("s_c_summoney", "summary", x, 0, w, 76, "sum(totalmoney for all)", MONEY, "1"))
    out.append(compute("c_printdate", "footer", 27, 8, 878, 72, "'打印日期：' + string(today(),'yyyy-mm-dd')",
                       "[GENERAL]", "0", border="0", back=WHITE))
    out.append(compute("c_page", "footer", 1166, 8, 859, 68,
                       "'第' + string(page()) + ' 页，共 ' + string(pageCount()) + '页'", "[general]", "0",
                       border="0", back=WHITE))
    preparer(out, 2126)
    write("dw_rpt_spxs", out)
    # The lines the table is folded from: one per product, name, day, in date
    # order, so the first line met gives the product's name.
    # The shop of each line: a code is its shop's product (see foldDayTable).
    sql = ("SELECT year(A.SendDate) AS NYear, month(A.SendDate) AS NMonth, day(A.SendDate) AS NDay, "
           "COALESCE(B.ProductID, '') AS ProductID, B.ProductName, B.GG, B.Unit, "
           "SUM(B.Amount) AS Amount, SUM(COALESCE(B.BillMoney, 0)) AS BillMoney, COALESCE(A.RegID, '') AS RegID " + FROM
           + " AND B.Amount <> 0 GROUP BY year(A.SendDate), month(A.SendDate), day(A.SendDate), "
           "COALESCE(B.ProductID, ''), B.ProductName, B.GG, B.Unit, COALESCE(A.RegID, '') "
           "ORDER BY year(A.SendDate), month(A.SendDate), day(A.SendDate), COALESCE(B.ProductID, ''), B.ProductName, "
           "B.GG, B.Unit, COALESCE(A.RegID, '')")
    cols = [("nyear", "long"), ("nmonth", "long"), ("nday", "long"), ("productid", "char(255)"),
            ("productname", "char(255)"), ("gg", "char(255)"), ("unit", "char(255)"), ("amount", "decimal(6)"),
            ("billmoney", "decimal(2)"), ("regid", "char(255)")]
    data(name="dw_rpt_spxs_data", cols=cols, sql=sql, args=ARGS)


def data(name, cols, sql, args=""):
    out = ['release 1;', 'rizazarori(units=0 processing=0 color=1073741824)',
           'header(height=80 color="536870912")', 'detail(height=80 color="536870912")',
           'summary(height=0 color="536870912")', 'footer(height=0 color="536870912")']
    out.append('table(' + "\n ".join('column=(type=%s name=%s dbname="%s")' % (t, n, n) for n, t in cols)
               + '\n retrieve="%s" %s)' % (q(sql), args))
    x = 18
    for i, (n, t) in enumerate(cols):
        # A sum of the period's quantities is a total too.
        w = year(300) if t.startswith("decimal") else 300
        out.append(text(n + "_t", "header", x, 0, w, 76, n, border="2"))
        out.append(column(n, i + 1, x, w, "[general]", "0"))
        x += w + 5
    write(name, out)


def balance_reports():
    """Receivables and payables: the partners whose balance is not 0 and
    whose name begins with the argument."""
    for name, title, table, key, part, arg, widths, heads, (title_x, unit_x) in (
            ("dw_rpt_yszk", "应收账款", "T_Customer", "CustName", "custname", "ls_CustName",
             [(18, 613), (635, 677), (1317, 297), (1619, 521), (2145, 315), (2465, 466), (2936, 471)],
             ("客户", "销售总额", "应收账款"), (1336, 2945)),
            ("dw_rpt_yfzk", "应付账款", "T_Supplier", "SuppName", "suppname", "ls_SuppName",
             [(18, 741), (763, 1070), (1838, 297), (2140, 507), (2652, 293), (2949, 407), (3361, 498)],
             ("供应商", "购货总额", "应付账款"), (1486, 3402))):
        # The count and the two sums after the texts hold a year: the cells
        # keep their gaps, the title, unit and preparer move with them.
        laid, extra = [], 0
        for i, (x, w) in enumerate(widths):
            if laid:
                x = laid[-1][0] + laid[-1][1] + (x - widths[i - 1][0] - widths[i - 1][1])
            laid.append((x, year(w) if i >= 4 else w))
        extra = laid[-1][0] + laid[-1][1] - widths[-1][0] - widths[-1][1]
        widths = laid
        title_x, unit_x = title_x + extra // 2, unit_x + extra
        names = [part, "address", "linkman", "tel", "zipcode", "accmoney", "sellnum", "sellmoney"]
        types = ["char(50)", "char(50)", "char(50)", "char(50)", "char(255)", "decimal(2)", "long", "decimal(2)"]
        dbcols = [key, "Address", "LinkMan", "Tel", "ZipCode", "AccMoney", "SellNum", "SellMoney"]
        if table == "T_Supplier":
            names.append("paymoney")
            types.append("decimal(2)")
            dbcols.append("PayMoney")
        # The partner's shop: a chain's office lists every shop's partners
        # apart (two shops' C001 are two customers), the column shown for it
        # alone; the first edition's NULL reads as ''. Its suppliers have no
        # RegID: '' there, the row's on a chain (report::matchShops).
        names.append("regid")
        types.append("char(50)")
        dbcols.append("COALESCE(RegID, '') AS RegID" if table == "T_Customer" else "'' AS RegID")
        # A customer's opening receivable is owed as much as what the notes
        # left; suppliers have none.
        balance = "AccMoney"
        if table == "T_Customer":
            balance = "COALESCE(AccMoney, 0) + COALESCE(Yszk, 0)"
            dbcols[names.index("accmoney")] = balance + " AS AccMoney"
        # A chain's shops in their codes' order as numbers: 2 before 10.
        if table == "T_Customer":
            sql = "SELECT %s FROM %s WHERE %s <> 0 AND %s LIKE :%s || '%%' ORDER BY %s" % (
                ", ".join(dbcols), table, balance, key, arg,
                "length(COALESCE(RegID, '')), COALESCE(RegID, ''), CustName, CustID")
        else:
            # The supplier's shop is a column only on a chain ('' AS RegID
            # elsewhere): the order is taken over the rows as selected.
            outer = [c.split(" AS ")[-1] for c in dbcols]
            sql = ("SELECT %s FROM (SELECT %s, SuppID AS SuppKey FROM %s WHERE %s <> 0 AND %s LIKE :%s || '%%') s"
                   " ORDER BY length(COALESCE(RegID, '')), COALESCE(RegID, ''), SuppName, SuppKey" % (
                       ", ".join(outer), ", ".join(dbcols), table, balance, key, arg))
        out = ['release 1;',
               'rizazarori(units=0 processing=0 color=1073741824)',
               'header(height=388 color="536870912")', 'detail(height=88 color="536870912")',
               'summary(height=80 color="536870912")', 'footer(height=88 color="536870912")']
        out.append('table(' + "\n ".join('column=(type=%s name=%s dbname="%s")' % (t, n, n)
                                          for n, t in zip(names, types))
                   + '\n retrieve="%s" arguments=(("%s", string)))' % (q(sql), arg))
        out.append(text("t_title", "header", title_x, 24, 795, 132, title,
                        font='font.face="Arial" font.height="-20" font.weight="700" font.charset="0"'))
        out.append(text("t_unit", "header", unit_x, 212, 311, 72, "单位：元", align="0"))
        # Names the chain's office's choice of shops; empty for any other.
        out.append(text("t_title2", "header", 27, 212, 1800, 72, "", align="0"))
        cells = [(part, heads[0], "[general]", "0", ("text", "s_" + part, "合计")),
                 ("address", "地址", "[general]", "0", ("text", "t_1", "")),
                 ("linkman", "联系人", "[general]", "0", ("text", "t_2", "")),
                 ("tel", "联系电话", "[general]", "0", ("text", "t_3", "")),
                 ("sellnum", "往来笔数", "########;-########; ", "1", ("sum",)),
                 ("sellmoney", heads[1], "########0.00;-########0.00; ", "1", ("sum",)),
                 ("accmoney", heads[2], "########0.00;-########0.00; ", "1", ("sum",))]
        for (n, cap, fmt, align, total), (x, w) in zip(cells, widths):
            out.append(text(n + "_t", "header", x, 308, w, 80, cap, border="2"))
            out.append(column(n, names.index(n) + 1, x, w, fmt, align))
            if total[0] == "text":
                out.append(text(total[1], "summary", x, 0, w, 76, total[2], border="2"))
            else:
                out.append(compute("s_" + n, "summary", x, 0, w, 76, "sum(%s for all)" % n, fmt, "1"))
        x, w = widths[-1]
        x += w + 5
        out.append(text("regid_t", "header", x, 308, 200, 80, "门店", border="2", visible=False))
        out.append(column("regid", names.index("regid") + 1, x, 200, "[general]", "0")[:-1] + ' visible="0")')
        out.append(compute("c_printdate", "footer", 27, 8, 878, 72, "'打印日期：' + string(today(),'yyyy-mm-dd')",
                           "[GENERAL]", "0", border="0", back=WHITE))
        out.append(compute("c_page", "footer", 1166 + extra // 2, 8, 859, 68,
                           "'第' + string(page()) + ' 页，共 ' + string(pageCount()) + '页'", "[general]", "0",
                           border="0", back=WHITE))
        preparer(out, 2665 + extra)
        write(name, out)


def in_out_summary():
    """The in/out summary: rows made by the window from one grouped query per
    side; the layout itself is never retrieved."""
    cols = [("productid", "char(50)"), ("productname", "char(255)"), ("gg", "char(255)"),
            ("inamount", "decimal(6)"), ("inmoney", "decimal(2)"), ("outamount", "decimal(6)"),
            ("outmoney", "decimal(2)")]
    out = ['release 1;',
           'rizazarori(units=0 processing=0 color=1073741824)',
           'header(height=388 color="536870912")', 'detail(height=80 color="536870912")',
           'summary(height=84 color="536870912")', 'footer(height=88 color="536870912")']
    out.append('table(' + "\n ".join('column=(type=%s name=%s dbname="%s")' % (t, n, n) for n, t in cols)
               + '\n retrieve="SELECT ProductID FROM T_BillDetail WHERE 1 = 0")')
    out.append(text("t_title", "header", 1100 + widened((400, 450, 400, 450)) // 2, 20, 1100, 132, "商品出入汇总表",
                    font='font.face="Arial" font.height="-20" font.weight="700" font.charset="0"'))
    out.append(text("t_title2", "header", 27, 216, 2281, 72, "日期：", align="0"))
    cells = [("productid", "商品编码", 400, "[general]", "0"), ("productname", "品名", 700, "[general]", "0"),
             ("gg", "规格", 426, "[general]", "0"), ("inamount", "入库数量", 400, quantity_zeros("inamount"), "1"),
             ("inmoney", "入库金额", 450, MONEY_ZEROS, "1"),
             ("outamount", "出库数量", 400, quantity_zeros("outamount"), "1"),
             ("outmoney", "出库金额", 450, MONEY_ZEROS, "1")]
    extra = widened(c[2] for c in cells[3:])
    cells = cells[:3] + [(n, cap, year(w), fmt, align) for n, cap, w, fmt, align in cells[3:]]
    x = 18
    for i, (n, cap, w, fmt, align) in enumerate(cells):
        out.append(text(n + "_t", "header", x, 308, w, 80, cap, border="2"))
        out.append(column(n, i + 1, x, w, fmt, align))
        if n == "productname":
            out.append(text("s_productname", "summary", x, 0, w, 76, "合计", border="2"))
        elif n in ("productid", "gg"):
            out.append(text("s_" + n, "summary", x, 0, w, 76, "", border="2"))
        else:
            tf = quantity_zeros("sum(%s for all)" % n) if "amount" in n else MONEY_ZEROS
            out.append(compute("s_" + n, "summary", x, 0, w, 76, "sum(%s for all)" % n, tf, "1"))
        x += w + 5
    out.append(compute("c_printdate", "footer", 27, 8, 878, 72, "'打印日期：' + string(today(),'yyyy-mm-dd')",
                       "[GENERAL]", "0", border="0", back=WHITE))
    out.append(compute("c_page", "footer", 1166 + extra // 2, 8, 859, 68,
                       "'第' + string(page()) + ' 页，共 ' + string(pageCount()) + '页'", "[general]", "0",
                       border="0", back=WHITE))
    preparer(out, 2126 + extra)
    write("dw_rpt_crhzb", out)
    # Deliveries: every product ever on a delivery line, with its figures of
    # the period (voided notes and lines of quantity 0 count nothing). A
    # line's note, and a purchase's lines, are those of its own shop: every
    # shop's numbers run alike (the first edition's purchases have no RegID:
    # report::matchShops adds the match on a chain).
    counted = ("A.SendDate >= :ldt_Start AND A.SendDate <= :ldt_End AND COALESCE(A.IsCancel, 0) = 0 "
               "AND B.Amount <> 0")
    sql = ("SELECT B.ProductID, SUM(CASE WHEN %s THEN B.Amount ELSE 0 END) AS Amount, "
           "SUM(CASE WHEN %s THEN COALESCE(B.BillMoney, 0) ELSE 0 END) AS BillMoney "
           "FROM T_BillDetail B LEFT JOIN T_Bill A ON A.BillNO = B.BillNO AND COALESCE(A.RegID, '') = "
           "COALESCE(B.RegID, '') "
           "WHERE B.ProductID IS NOT NULL AND B.ProductID <> '' AND (:ls_Prod = '' OR B.ProductID = :ls_Prod) "
           "GROUP BY B.ProductID ORDER BY B.ProductID" % (counted, counted))
    three = 'arguments=(("ldt_Start", datetime) ("ldt_End", datetime) ("ls_Prod", string))'
    sums = [("productid", "char(255)"), ("amount", "decimal(6)"), ("billmoney", "decimal(2)")]
    data("dw_rpt_crhzb_data", sums, sql, three)
    # Purchases of the period, whatever their state.
    sql = ("SELECT B.ProductID, SUM(COALESCE(B.Amount, 0)) AS Amount, SUM(COALESCE(B.BillMoney, 0)) AS BillMoney "
           "FROM T_BillIn A JOIN T_BillInDetail B ON A.BillNO = B.BillNO "
           "WHERE A.SendDate >= :ldt_Start AND A.SendDate <= :ldt_End AND B.ProductID IS NOT NULL "
           "AND B.ProductID <> '' AND (:ls_Prod = '' OR B.ProductID = :ls_Prod) "
           "GROUP BY B.ProductID ORDER BY B.ProductID")
    data("dw_rpt_sprk_data", sums, sql, three)
    # The names and specifications the delivery lines were written with; a
    # code under several names has several entries, the first in this order
    # names its row.
    data("dw_rpt_crhzb_product", [("productid", "char(255)"), ("productname", "char(255)"), ("gg", "char(255)")],
         "SELECT DISTINCT ProductID, ProductName, GG FROM T_BillDetail ORDER BY ProductID, ProductName, GG")


if __name__ == "__main__":
    period_reports()
    car_report()
    salesman_report()
    day_table()
    balance_reports()
    in_out_summary()
    name_reports()
    shipping_list()
