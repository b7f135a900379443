#!/usr/bin/env python3
"""Writes the built-in delivery-note print layouts dw_print_001..030,
dw_bill_test, dw_mprint and dw_print_tmp into ../layouts/, and the seed rows
of the templates made from them (db/seed/040_bill_style.sql); and the
sales-order print layout dw_bill_dd_print into ../../orders/layouts/, which
the order template (row 71) falls back to while it holds no layout of its own,
and the quotation's dw_bill_bj_print there, for template 72.

The layouts differ in caption, company block, number, head fields, line
columns, totals and footer; everything else (the query, the objects the
printing code addresses, the totals in words) is the same for all of them.
Run it after changing the table below and commit what it writes."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "layouts"))
WAYBILLS = os.path.normpath(os.path.join(HERE, "..", "..", "delivery", "layouts"))
SEED = os.path.normpath(os.path.join(HERE, "..", "..", "..", "db", "seed", "040_bill_style.sql"))

# --- the shared delivery-note query -------------------------------------

D, B = "t_billdetail", "t_bill"
QUERY = [  # (name, type, source)
    ("t_billdetail_iid", "long", D + ".IID"), ("billno", "char(255)", D + ".BillNO"),
    ("showno", "char(255)", B + ".ShowNO"), ("t_billdetail_ndate", "datetime", D + ".NDate"),
    ("t_billdetail_custid", "char(255)", D + ".CustID"), ("t_billdetail_salesmanid", "char(255)", D + ".SalesmanID"),
    ("productid", "char(50)", D + ".ProductID"), ("productname", "char(50)", D + ".ProductName"),
    ("gg", "char(50)", D + ".GG"), ("unit", "char(50)", D + ".Unit"), ("amount", "decimal(6)", D + ".Amount"),
    ("price", "decimal(6)", D + ".Price"), ("billmoney", "decimal(2)", D + ".BillMoney"),
    ("rem", "char(255)", D + ".Rem"),
    ("t_billdetail_goodslength", "decimal(5)", D + ".GoodsLength"),
    ("t_billdetail_goodswidth", "decimal(5)", D + ".GoodsWidth"),
    ("t_billdetail_goodsheigth", "decimal(5)", D + ".GoodsHeigth"),
    ("t_billdetail_goodsarea", "decimal(5)", D + ".GoodsArea"),
    ("t_billdetail_zk", "decimal(2)", D + ".Zk"), ("t_billdetail_zkmoney", "decimal(2)", D + ".ZkMoney"),
    ("t_billdetail_bz", "char(255)", D + ".Bz"), ("t_billdetail_ys", "char(255)", D + ".Ys"),
    ("t_billdetail_sl", "decimal(2)", D + ".Sl"), ("t_billdetail_ph", "char(255)", D + ".Ph"),
    ("t_billdetail_zl", "decimal(6)", D + ".Zl"), ("t_billdetail_zzl", "decimal(6)", D + ".Zzl"),
    ("t_billdetail_js", "long", D + ".Js"),
] + [("t_billdetail_rem%d" % i, "char(255)", D + ".Rem%d" % i) for i in range(1, 11)] + [
    ("custname", "char(50)", B + ".CustName"), ("address", "char(50)", B + ".Address"),
    ("t_bill_linkman", "char(255)", B + ".LinkMan"), ("t_bill_paytype", "char(255)", B + ".PayType"),
    ("t_bill_paytypename", "char(255)", B + ".PayTypeName"), ("senddate", "datetime", B + ".SendDate"),
    ("orderno", "char(255)", B + ".OrderNO"), ("carid", "char(255)", B + ".CarID"), ("tel", "char(255)", B + ".Tel"),
] + [("t_bill_rem%d" % i, "char(255)", B + ".Rem%d" % i) for i in range(1, 16)] + [
    ("t_bill_sales", "decimal(2)", B + ".Sales"), ("t_bill_qkmoney", "decimal(2)", B + ".QkMoney"),
    ("t_bill_prearrears", "decimal(2)", B + ".PreArrears"), ("t_bill_sumarrears", "decimal(2)", B + ".SumArrears"),
] + [("t_billdetail_rem%d" % i, "decimal(6)", D + ".Rem%d" % i) for i in range(11, 21)] + [
    ("sortid", "long", "0"),
] + [("t_bill_" + n.lower(), t, B + "." + n) for n, t in [
    ("IID", "long"), ("BillNO", "char(255)"), ("NYear", "long"), ("NMonth", "long"), ("Jd", "long"),
    ("NDate", "datetime"), ("BillDate", "datetime"), ("CustID", "char(50)"), ("SalesmanID", "char(50)"),
    ("SalesmanName", "char(255)"), ("BillNum", "decimal(6)"), ("BillMoney", "decimal(2)"), ("Zk", "decimal(2)"),
    ("ZkMoney", "decimal(2)"), ("YfMoney", "decimal(2)"), ("YsMoney", "decimal(2)"), ("PayMoney", "decimal(2)"),
    ("BillStatus", "char(255)"), ("IsPrint", "char(255)"), ("IsCheck", "char(255)"), ("RcdMan", "char(255)"),
    ("CheckMan", "char(255)"), ("Ck", "char(255)"), ("Rem", "char(255)")]] + [
    ("t_billdetail_custname", "char(255)", D + ".CustName"), ("t_billdetail_inprice", "decimal(6)", D + ".InPrice"),
    ("t_billdetail_inmoney", "decimal(2)", D + ".InMoney"), ("t_billdetail_lr", "decimal(2)", D + ".Lr"),
    ("t_billdetail_ck", "char(255)", D + ".Ck"), ("t_billdetail_bzs", "long", D + ".Bzs"),
]
assert len(QUERY) == 106, len(QUERY)

SHOWNO_AS_SHOWNO = {1, 29, 30}
LINKMAN_AS_LINKMAN = {2, 4, 6, 8, 9, 10, 12, 16, 18, 22, 23, 24, 25, 26, 28}


def columns_of(n, test=False):
    cols = [list(c) for c in QUERY]
    if n not in SHOWNO_AS_SHOWNO and not test:
        cols[2][0] = "t_bill_showno"
    if n in LINKMAN_AS_LINKMAN and not test:
        cols[39][0] = "linkman"
    if n == 22:
        cols[45][0] = "t_fax"
    if n == 23:
        for i, name in zip(range(14, 18), ("goodslength", "goodswidth", "goodsheigth", "goodsarea")):
            cols[i][0] = name
    if test:
        cols.insert(8, ["t_billdetail_producttype", "char(255)", D + ".ProductType"])
    return cols


def table(cols, args='arguments=(("ls_BillNO", string))',
          where=" WHERE t_billdetail.BillNO = :ls_BillNO ORDER BY t_billdetail.IID",
          source="t_billdetail LEFT OUTER JOIN t_bill ON t_billdetail.BillNO = t_bill.BillNO"):
    lines = []
    for i, (name, typ, src) in enumerate(cols):
        db = "" if src == "0" else ' dbname="%s"' % src
        lines.append("%scolumn=(type=%s name=%s%s)" % ("table(" if i == 0 else " ", typ, name, db))
    sel = ", ".join(("0 AS SortID" if src == "0" else src) for _, _, src in cols)
    lines.append(' retrieve="SELECT %s FROM %s%s"' % (sel, source, where))
    lines.append(" " + args + ")")
    return lines


# --- objects ---------------------------------------------------------------

FONT = 'font.face="宋体" font.height="-10"'
TEXT9 = 'font.face="宋体" font.height="-9"'
# A statement's total, "9,999,999,999.99" in FONT with a space before it.
TOTAL = 500
TRANSP = 'background.mode="1" background.color="553648127"'


class Page:
    def __init__(self, cols):
        self.cols = {c[0]: i + 1 for i, c in enumerate(cols)}
        self.objs = []

    def col(self, name):
        return self.cols[name]

    def text(self, name, band, x, y, w, h, text, align=0, font=FONT, extra=""):
        self.objs.append('text(name=%s band=%s alignment="%d" text="%s" border="0" color="0" x="%d" y="%d" '
                         'height="%d" width="%d" %s %s%s)' % (name, band, align, text, x, y, h, w, font, TRANSP, extra))

    def column(self, name, band, x, y, w, h, align=0, fmt=None, border=0, font=FONT):
        f = ' format="%s"' % fmt if fmt else ""
        self.objs.append('column(name=%s band=%s id=%d alignment="%d" border="%d" color="0" x="%d" y="%d" '
                         'height="%d" width="%d"%s %s %s)' % (name, band, self.col(name), align, border, x, y, h,
                                                              w, f, font, TRANSP))

    def compute(self, name, band, x, y, w, h, expr, align=0, fmt=None, font=FONT):
        f = ' format="%s"' % fmt if fmt else ""
        self.objs.append('compute(name=%s band=%s alignment="%d" expression="%s" border="0" color="0" x="%d" '
                         'y="%d" height="%d" width="%d"%s %s %s)' % (name, band, align, expr, x, y, h, w, f, font,
                                                                     TRANSP))

    def line(self, name, band, x1, y1, x2, y2):
        self.objs.append('line(name=%s band=%s x1="%d" y1="%d" x2="%d" y2="%d" pen.style="0" pen.width="5" '
                         'pen.color="0")' % (name, band, x1, y1, x2, y2))

    def bitmap(self, name, band, x, y, w, h, file):
        self.objs.append('bitmap(name=%s band=%s filename="%s" invert="0" border="0" x="%d" y="%d" height="%d" '
                         'width="%d")' % (name, band, file, x, y, h, w))


WIDTH = 3700
ROW = 72
MONEY = "########0.00;-########0.00; "
QUANTITY = "###,###,##0.######;-###,###,##0.######; "
HEADING = {"productid": "产品编码", "productname": "产品名称", "gg": "规格", "unit": "单位", "amount": "数量",
           "price": "单价", "billmoney": "金额", "rem": "备注", "sortid": "序号"}
WIDTHS = {"c_product": 700, "c_length": 230, "c_width": 230, "c_heigth": 230, **{"c_m%d" % k: 120 for k in range(1, 9)}, "sortid": 200, "productid": 440, "productname": 900, "gg": 480, "unit": 260, "amount": 340,
          "price": 400, "billmoney": 460, "rem": 620}
# 材积 as its total shows it (template 23).
AREA = "########0.0000;-########0.0000; "
FORMATS = {"amount": "########", "price": MONEY, "billmoney": MONEY, "sortid": "##", "goodsarea": AREA}
ALIGN = {"amount": 1, "price": 1, "billmoney": 1, "sortid": 2, "unit": 2}

A = ["productname", "gg", "unit", "amount", "price", "billmoney", "rem"]

# A figure cell holds the figure it shows on a document, in FONT, with a
# space to its neighbour, inside its cell's margins (the slot widths below):
# a row number 99,999,999, a quantity and a unit price 99,999.99 in the
# column settings' grouped formats, a line's amount 9,999,999.99 over its
# column's document total 99,999,999.99. A template is a document, not a
# year's list, so its text columns keep the rest of the paper; narrower, the
# print would show "###".
FIGURE = {"sortid": 300, "amount": 305, "price": 305, "billmoney": 390, "goodsarea": 355}


def shares(names, widths, whole, figures=FIGURE):
    """Widths of the cells names (widths: their design widths) filling whole:
    each of figures its slot there, the others the rest in proportion."""
    wide = {n: figures[n] for n in names if n in figures}
    rest = sum(widths[n] for n in names if n not in wide)
    scale = (whole - sum(wide.values())) / rest
    return {n: wide.get(n, int(widths[n] * scale)) for n in names}


LABELS = {"name": "客户名称：", "address": "客户地址：", "tel": "联系电话：", "contact": "联系人：", "date": "送货日期：",
          "order": "订单号：", "car": "送货车号："}
SOURCE = {"name": "custname", "address": "address", "tel": "tel", "contact": None, "date": "senddate",
          "order": "orderno", "car": "carid"}

NOTES = {
    "check": "注：请当面点清数量，如有质量问题请于收货后三日内提出。",
    "check7": "注：请验货后签章，如有质量问题请于收货后七日内提出。",
    "terms3": "1. 收货时请当面验货，如有短缺或损坏请于三日内提出。~r~n2. 未使用且未损坏的货物可以调换。~r~n"
              "3. 货款未付清前货物仍归本公司所有。",
    "terms14": "1. 退货请于三日内办理。~r~n2. 挂账客户请于单据日期起7日内付款，逾期每日加收5‰滞纳金。~r~n"
               "3. 货款未付清前货物仍归本公司所有。",
    "settle": "注：经签收的送货单作为约定账期内结算的依据。",
    "confirm": "注：客户签字即确认货物无误。",
    "sign17": "1. 签字即表示认可以上条款。~r~n2. 白联存根，红联客户，黄联回单。",
    "note22": "1. 请核对货物后签收。~r~n2. 货物签收后如有问题请及时联系。",
}


def build(n, spec):
    test = spec.get("test", False)
    cols = columns_of(n, test)
    p = Page(cols)
    linkman = "t_bill_linkman" if (test or n not in LINKMAN_AS_LINKMAN) else "linkman"
    number_col = "showno" if (test or n in SHOWNO_AS_SHOWNO) else "t_bill_showno"
    y = 10
    # company block
    block = spec.get("block", "options")
    if spec.get("logo"):
        p.bitmap("p_1", "header", 20, 10, 360, 200, spec.get("logo_file", "Logo.png"))
    p.text("t_title", "header", 0, y, WIDTH, 100, "公司名称", 2, 'font.face="黑体" font.height="-18" font.weight="700"')
    y += 110
    if block in ("options", "options1"):
        p.compute("compute_3", "header", 0, y, WIDTH, 60, "'地址:' + f_getkey('公司地址')", 2)
        y += 64
        if block == "options1":
            p.compute("compute_4", "header", 0, y, WIDTH, 60,
                      "'电话:' + f_getkey('固定电话') + '  传真:' + f_getkey('传真号码')", 2)
            y += 64
        else:
            p.compute("compute_4", "header", 0, y, WIDTH, 60, "'电话:' + f_getkey('固定电话')", 2)
            y += 64
            p.compute("compute_5", "header", 0, y, WIDTH, 60, "'传真:' + f_getkey('传真号码')", 2)
            y += 64
    elif block == "fixed":
        p.text("t_address", "header", 0, y, 1800, 60, spec.get("addr_label", "地址："), 0)
        p.text("t_tel", "header", 1850, y, 900, 60, "电话：", 0)
        p.text("t_fax", "header", 2800, y, 900, 60, "传真：", 0)
        y += 64
        if spec.get("en"):
            p.text("t_en_name", "header", 0, y, 1800, 60, "", 0)
            p.text("t_url_t", "header", 1850, y, 300, 60, "网址：", 0)
            p.text("t_url", "header", 2150, y, 1500, 60, "", 0)
            y += 64
    elif block == "own":
        p.text("t_own_1", "header", 0, y, WIDTH, 60, "地址：          电话：          传真：", 2)
        y += 64
        p.text("t_own_2", "header", 0, y, WIDTH, 60, "经营范围：", 2)
        y += 64
    if spec.get("supplier"):
        for i, lab in enumerate(("供货单位：", "联系地址：", "联系电话:")):
            p.text("t_supp_%d" % (i + 1), "header", 0, y, 1200, 60, lab, 0)
            p.text("t_supp_v%d" % (i + 1), "header", 1200, y, 1500, 60, "（请在设计中填写）", 0)
            y += 64
    if spec.get("caption"):
        p.text("t_caption", "header", 0, y, WIDTH, 90, spec["caption"], 2,
               'font.face="黑体" font.height="-16" font.weight="700"')
        y += 96
    # number
    if spec.get("number", True):
        label = spec.get("no_label", "NO:" if n == 1 else "")
        p.text("t_no", "header", 2500, y, 300, 64, label, 1)
        p.column(spec.get("number_col", number_col if n in SHOWNO_AS_SHOWNO or test else "billno"), "header",
                 2810, y, 880, 64)
        y += 70
    # head fields, two to a line
    x_slots = [(0, 360, 1400), (1850, 360, 1450)]
    fields = spec.get("head", ["name", "address", "tel", "contact", "date", "maker"])
    slot = 0
    for fi, f in enumerate(fields):
        if isinstance(f, tuple):
            label, source = f
        else:
            label = spec.get("labels", {}).get(f, LABELS.get(f, "制单人员："))
            source = linkman if f == "contact" else SOURCE.get(f)
        x, lw, vw = x_slots[slot]
        p.text("t_h%d" % (fi + 1), "header", x, y, lw, 64, label, 1)
        if f == "maker":
            p.compute("compute_6" if n == 6 else "compute_2", "header", x + lw, y, vw, 64, "f_getuser()")
        elif f == "maker_blank":
            p.text("t_zd", "header", x + lw, y, vw, 64, "", 0)
        elif source and source.startswith("="):
            name, expr = source[1:].split("=", 1)
            p.compute(name, "header", x + lw, y, vw, 64, expr)
        elif source:
            p.column(source, "header", x + lw, y, vw, 64, 0, "yyyy-mm-dd" if source.endswith("date") else None)
        slot += 1
        if slot == 2:
            slot = 0
            y += 70
    if slot:
        y += 70
    # line headings
    lines = spec.get("lines", A)
    second = spec.get("second", False) or spec.get("boxed", False)
    hh = 120 if second else 70
    head_y = y + 4
    p.line("l_head_top", "header", 0, head_y - 4, WIDTH, head_y - 4)
    x = 0
    xs = []
    names = [c[0] if isinstance(c, tuple) else c for c in lines]
    laid = shares(names, {n: WIDTHS.get(n, 400) for n in names}, WIDTH, {**FIGURE, **spec.get("figure", {})})
    for c in lines:
        name, heading = (c if isinstance(c, tuple) else (c, HEADING[c]))[:2]
        w = laid[name]
        xs.append((name, x, w, c))
        if heading:
            p.text(name + "_t", "header", x, head_y, w, hh - 8, ("~r~n" if second else "") + heading, 2,
                   'font.face="宋体" font.height="-10" font.weight="700"')
        x += w
    p.line("l_head_bottom", "header", 0, head_y + hh, WIDTH, head_y + hh)
    header_h = head_y + hh + 4
    # detail
    for name, x, w, c in xs:
        if isinstance(c, tuple) and len(c) > 2:
            p.compute(name, "detail", x + 8, 4, w - 16, 64, c[2], ALIGN.get(name, 0), c[3] if len(c) > 3 else None)
        else:
            p.column(name, "detail", x + 8, 4, w - 16, 64, ALIGN.get(name, 0), FORMATS.get(name))
    if spec.get("boxed"):
        for i, (name, x, w, c) in enumerate(xs):
            p.line("l_v%d" % i, "detail", x, 0, x, ROW)
        p.line("l_v%d" % len(xs), "detail", WIDTH, 0, WIDTH, ROW)
    p.line("l_row", "detail", 0, ROW, WIDTH, ROW)
    for extra in spec.get("detail_extra", []):
        p.compute(*extra)
    # summary: totals, words, footer
    xpos = {name: (x, w) for name, x, w, _ in xs}
    sy = 8
    totals = spec.get("totals", "QMW")
    p.text("t_sum", "summary", 0, sy, 400, 64, "合计：", 0, 'font.face="宋体" font.height="-10" font.weight="700"')
    amount_x = xpos.get("amount", xpos.get(lines[3] if not isinstance(lines[3], tuple) else lines[3][0]))
    if "Q" in totals:
        ax, aw = xpos.get("amount", amount_x)
        p.compute("s_amount", "summary", ax + 8, sy, aw - 16, 64, "sum(amount for all)", 1, "########")
    mx, mw = xpos.get("billmoney", (WIDTH - 700, 600))
    if spec.get("digit_boxes"):
        mx, mw = WIDTH - 700, 600
    p.compute("s_billmoney", "summary", mx + 8, sy, mw - 16, 64, "sum(billmoney for all)", 1, MONEY)
    sy += 76
    words = spec.get("words", "金额大写：")
    p.text("t_words", "summary", 0, sy, 560, 64, words, 1)
    p.compute("compute_1", "summary", 560, sy, 1900, 64, "f_chnmoney(s_billmoney)")
    if spec.get("small"):
        p.text("t_small", "summary", 2500, sy, 460, 64, spec["small"], 1)
        p.compute("c_small", "summary", 2960, sy, 720, 64, "s_billmoney", 0, "########0.00")
    sy += 76
    for key in spec.get("notes", []):
        text = NOTES[key]
        h = 64 * (text.count("~r~n") + 1)
        p.text("t_note_%s" % key, "summary", 0, sy, WIDTH, h, text, 0, 'font.face="楷体" font.height="-9"')
        sy += h + 8
    signs = spec.get("signs", ["收货单位及经手人（盖章）：", "送货单位及经手人（盖章）："])
    for i, s in enumerate(signs):
        x = (i % 2) * 1850
        p.text("t_sign%d" % (i + 1), "summary", x, sy, 1800, 64, s, 0)
        if i % 2 == 1 or i == len(signs) - 1:
            sy += 76
    for i, s in enumerate(spec.get("footer_fields", [])):
        label, kind = s
        x = (i % 2) * 1850
        p.text("t_f%d" % (i + 1), "summary", x, sy, 400, 64, label, 0)
        if kind == "maker":
            p.compute("compute_2", "summary", x + 400, sy, 1200, 64, "f_getuser()")
        elif kind == "blank":
            p.text("t_zd", "summary", x + 400, sy, 1200, 64, "", 0)
        if i % 2 == 1 or i == len(spec["footer_fields"]) - 1:
            sy += 76
    for i, s in enumerate(spec.get("extra_texts", [])):
        p.text("t_x%d" % (i + 1), "summary", 0, sy, WIDTH, 64, s, 0)
        sy += 72
    if spec.get("copies"):
        p.text("t_copies", "summary", 0, sy, WIDTH, 64, spec["copies"], 2)
        sy += 72
    for extra in spec.get("summary_extra", []):
        p.compute(*extra[:3], sy, *extra[4:])
        sy += 72
    p.compute("c_page", "footer", 0, 4, WIDTH, 60, "'第' + string(page()) + '页  共' + string(pagecount()) + '页'", 2,
              None, 'font.face="宋体" font.height="-9"')
    out = ["release 1;",
           "rizazarori(units=0 processing=0 color=1073741824 print.paper.size=256 print.custompage.width=241 "
           "print.custompage.length=140 print.margin.top=76 print.margin.bottom=76 print.margin.left=86 "
           "print.margin.right=86)",
           'header(height=%d color="536870912")' % header_h, 'detail(height=%d color="536870912")' % (ROW + 4),
           'summary(height=%d color="536870912")' % (sy + 8), 'footer(height=72 color="536870912")']
    out += table(cols)
    out += p.objs
    return "\r\n".join(out) + "\r\n"


S2 = ["收货单位及经手人（盖章）：", "送货单位及经手人（盖章）："]
SEQ = ["sortid"] + A
CODE = ["productid"] + A
FROM_GG = A[1:]
C_NAME = ("c_name", "产品名称", "productname + '  ' + gg")
LINES_014 = ["productid", C_NAME, "unit", "amount", "price", "billmoney", "rem"]
MAKER_BLANK = "maker_blank"
DIGITS = [("c_m%d" % k, u, "if(len(c_money) >= %d, mid(c_money, len(c_money) - %d, 1), '')" % (k, k - 1))
          for k, u in reversed(list(enumerate(["分", "角", "元", "拾", "百", "千", "万", "十万"], 1)))]

LAYOUTS = {
    1: dict(caption="[送货单]", logo=True, block="options", lines=CODE, small="金额小写："),
    2: dict(caption="送货单", logo=True, block="options1", lines=SEQ, small="金额小写：", notes=["check"]),
    3: dict(caption="[送货单]", block="options1", head=["name", "address", "order", "car", "date", "maker"],
            notes=["check"]),
    4: dict(caption="送货单", block="options", head=["name", "address", "order", "contact", "date", "maker"],
            lines=SEQ, notes=["check"], copies="①白存根   ②红客户   ③黄回单"),
    5: dict(caption=None, block="options", head=["name", "date", "maker"], small="金额小写："),
    6: dict(caption="[送 货 单]", block="options", head=["name", "address", "contact", "tel", "date", "maker"],
            labels={"tel": "客户电话："}, totals="MW", words="金额（大写）：", small="金额（小写）：", notes=["check"]),
    7: dict(caption="[送货单]", logo=True, block="fixed", head=["name", "date"], totals="MW",
            words="金额合计（大写）：", small="金额合计（小写）：",
            copies="第1联：存根   第2联：财务   第3联：客户   第4联：回单"),
    8: dict(caption="送 货 单", logo=True, block="fixed", head=["name", ("订单号码：", "orderno"), "date"],
            labels={"name": "收货单位："}, lines=SEQ, totals="MW", words="合计金额（大写）：", small="￥：",
            notes=["terms3"], footer_fields=[("制单人员：", "blank")]),
    9: dict(caption="[送货单]", block="fixed", head=["name", "address", "order", "contact", "date", MAKER_BLANK],
            lines=SEQ, totals="MW", notes=["settle"]),
    10: dict(caption="收    据", block="title", head=["name", "date"], labels={"date": "日期："}, second=True,
             totals="MW", signs=["收货单位盖章", "收款人："]),
    11: dict(caption="[送货单]", block="fixed", head=["name", "address", "order", "car", "date", MAKER_BLANK],
             boxed=True),
    12: dict(caption="送 货 单", logo=True, block="own",
             head=["name", "address", ("电话及联系人：", "tel"), ("付款方式：", "t_bill_paytypename"), "date"],
             lines=[("sortid", ""), ("c_product", "品名", "productname"), ("gg", "规格型号"), "unit", "amount",
                    "price"] + [(c, u, e) for c, u, e in DIGITS],
             digit_boxes=True, boxed=True, figure={"sortid": 325},  # its row number beside c_money
             totals="MW", words="合计金额（大写）：", small="￥：",
             signs=["收货单位（签章）：", "仓库：", "经手人："], footer_fields=[("制单人员：", "maker")],
             detail_extra=[("c_money", "detail", 0, 4, 10, 10,
                            "if(billmoney = 0, '', '￥' + string(long(round(billmoney * 100, 0))))")]),
    13: dict(caption="销  售  单", block="fixed", head=["name", "date", MAKER_BLANK], lines=CODE, boxed=True),
    14: dict(caption="送  货  单", block="fixed", head=["name", "date", ("订单号码：", "orderno")], lines=LINES_014,
             notes=["terms14"], signs=["发货人（盖章）：", "收货人（盖章）："], footer_fields=[("制单人员：", "maker")]),
    15: dict(caption="送  货  单", block="fixed", head=["name", "date"], lines=LINES_014, notes=["check7"],
             signs=["发货人（盖章）：", "收货人（盖章）："], footer_fields=[("制单人员：", "maker")]),
    16: dict(caption="送  货  单", logo=True, block="fixed", en=True, addr_label="地址(ADD)：",
             head=["name", "date"], second=True, signs=["客户回签："], footer_fields=[("制单人员：", "blank")]),
    17: dict(caption="[送货单]", block="fixed", head=["name", "address", "order", "car", "date", MAKER_BLANK],
             totals="MW", notes=["sign17"]),
    18: dict(caption="送货单", block="title", no_label="单号:", head=["name", "tel", "address", MAKER_BLANK],
             labels={"tel": "客户电话："}, lines=CODE, second=True,
             signs=["收货单位（盖章）：", "收货日期：      年  月  日", "收货人："],
             copies="①存根  ②客户  ③回单  ④财务  ⑤仓库"),
    19: dict(caption="收款专用收据", logo=True, block="fixed", head=["name", "address", "car", "order", "date"],
             totals="MW", copies="1.白联存根；2.红联客户。", signs=["收货单位（盖章）：", "送货人员："],
             footer_fields=[("制单人员：", "blank")]),
    20: dict(caption="[送货单]", block="fixed", head=["name", "address", "order", "car", "date", MAKER_BLANK],
             totals="MW", signs=["收货签字：", "库管签字：", "配送签字：", "会计签字："],
             extra_texts=["服务评价：  □很好  □一般  □差  □很差"]),
    21: dict(caption="送货单", block="title", head=["name", "address", "car", "date", MAKER_BLANK], lines=CODE,
             second=True, signs=["发货人（盖章）：", "收货人（盖章）："]),
    22: dict(caption=None, block="title", supplier=True, no_label="单据编号：",
             head=["name", "address", ("客户电话：", "t_fax"), "date", ("经手人：", None)],
             labels={"name": "收货单位：", "address": "送货地址：", "date": "录单日期："},
             lines=[("productname", "商品全名")] + FROM_GG, words="总计金额大写：", small="￥:",
             notes=["note22"], signs=["收货签字:"]),
    23: dict(caption="发 货 单", logo=True, block="own", number=False,
             head=["name", "address", ("司机和车牌号：", "carid")],
             labels={"name": "收货单位：", "address": "收货地址："},
             lines=[("sortid", "序号"), ("productname", "品名"), ("gg", "规格（mm）"),
                    ("c_length", "长", "string(goodslength, if(mod(goodslength, 1) > 0, '########.##', '########'))"),
                    ("c_width", "宽", "string(goodswidth, if(mod(goodswidth, 1) > 0, '########.##', '########'))"),
                    ("c_heigth", "厚", "string(goodsheigth, if(mod(goodsheigth, 1) > 0, '########.##', '########'))"),
                    ("amount", "根"), ("goodsarea", "材积"), ("price", "单价"), ("billmoney", "金额"), ("rem", "备注")],
             totals="MW", words="合计金额（大写）：", notes=["confirm"],
             signs=["送货单位签字（盖章）：", "收货单位签字（盖章）："],
             summary_extra=[("s_area", "summary", 2400, "", 1200, 64, "sum(goodsarea for all)", 1, AREA)]),
    24: dict(caption="送  货  单", logo=True, block="fixed", en=True, addr_label="地址(ADD)：",
             head=["name", "date"], second=True, signs=["客户回签："], footer_fields=[("制单人员：", "blank")]),
    25: dict(caption="送  货  单", logo=True, block="fixed", en=True, addr_label="地址(ADD)：",
             head=["name", "date"], second=True, signs=["客户回签："], footer_fields=[("制单人员：", "blank")]),
    26: dict(caption="结算单", block="own", head=["name", "tel", "date"], labels={"tel": "电话："},
             lines=[("sortid", "序号"), ("productname", "项目名称")] + FROM_GG, totals="MW", small="￥：",
             signs=["单位名称（盖章）：", "经营范围：", "发货单位："]),
    27: dict(caption="订货合同", block="fixed", head=["name", "date", ("订单号码：", "orderno")],
             lines=["productid", ("c_name", "货    号", "productname + '  ' + gg"),
                    ("t_billdetail_js", "件数"), "amount", "price", "billmoney", ("rem", "体积")],
             notes=["terms14"], signs=["发货人（盖章）：", "收货人（盖章）："], footer_fields=[("制单人员：", "maker")]),
    28: dict(caption="销售单", block="own",
             head=["name", "address", "tel", "date", ("购买日期：", "t_bill_billdate"),
                   ("支付方式：", "t_bill_paytypename"),
                   ("", "=compute_21260='制单日期：' + string(today(), 'yyyy-mm-dd')")],
             labels={"name": "客户名称：", "address": "客户地址：", "tel": "联系电话："},
             lines=[("productname", "商品名称"), ("gg", "商品型号"), "unit", "amount", "price", "billmoney",
                    ("rem", "要求")], totals="MW", small="金额小写：",
             signs=["顾客（签字）：", "送货人（签字）："], footer_fields=[("制单人员：", "maker")],
             copies="①存根  ②客户  ③回单"),
    29: dict(caption="[送货单]", logo=True, block="own",
             head=[("客  户：", "custname"), ("交货地点：", "=compute_13487=address + '\\\\' + tel"),
                   ("联络人：", "t_bill_linkman"), ("单据日期：", "t_billdetail_ndate"), "date", "order"],
             lines=[("productname", "货品名称"), ("gg", "型号规格"), "unit", "amount", "price", "billmoney", "rem"],
             second=True, signs=["送货单位及经手人（盖章）：", "收货单位及经手人（盖章）："],
             copies="㈠存根白  ㈡客户红  ㈢回单黄"),
    30: dict(caption="[销售单]", block="own",
             head=["name", ("地址：", "address"), "order", "date", ("付款方式：", "t_bill_paytypename"),
                   ("物流情况：", "t_bill_rem1"), ("发票方式：", "t_bill_rem2"), ("本期货款：", "=c_bqhk=s_billmoney"),
                   ("前期货款：", "=c_qqhk=number(t_bill_rem3)"),
                   ("累计欠款：", "=c_ljqk=sum(billmoney for all) + number(t_bill_rem3)")],
             lines=CODE, second=True),
}

TEST = dict(test=True, caption="销  售  单", logo=True, logo_file="Logo.jpg", block="own",
            number_col="showno", no_label="销售单号:",
            head=[("客户名称：", "=compute_262=f_getcust(t_billdetail_custid, '1') + ' ' + tel"),
                  ("联系电话：", "tel"), ("交货地址：", "address"), ("联系人：", "t_bill_linkman"),
                  ("送货日期:", "senddate"), ("付款方式:", "t_bill_paytypename"), ("税  率：", "t_bill_rem1"),
                  ("定单号码:", "orderno"), ("", "=compute_19151=max(t_bill_rem2 for all)"),
                  ("", "=compute_19151_29317=max(t_bill_rem3 for all)"),
                  ("", "=compute_4='电话:' + f_getkey('固定电话')")],
            lines=[("sortid", "序号"), ("t_billdetail_producttype", "产品类别"), ("gg", "产品型号"),
                   ("t_billdetail_rem1", "封装"), "unit", "amount", "price", "billmoney", "rem"],
            words="金额大写:", small="金额小写", signs=["送货：", "客户签收：", "审核："],
            footer_fields=[("制单：", "maker")],
            extra_texts=["1. 请当面验货。  2. 货物售出后非质量问题不退换。  3. 请妥善保管本单。  4. 货款请按约定结清。"],
            copies="白联存根  红联客户  黄联回单")


def dw_mprint():
    return ("release 1;\r\nrizazarori(units=0 processing=5 color=1073741824)\r\n"
            'header(height=0 color="536870912")\r\ndetail(height=600 color="536870912")\r\n'
            'summary(height=0 color="536870912")\r\nfooter(height=0 color="536870912")\r\n'
            'report(name=dw_1 band=detail dataobject="dw_print_001" x="0" y="0" height="600" width="3700" '
            'border="0" height.autosize=yes)\r\n')


def dw_print_tmp():
    A_, B_ = "t_bill", "t_billdetail"
    cols = [("t_bill_billdate", "datetime", "A.BillDate"), ("t_bill_showno", "char(255)", "A.ShowNO"),
            ("t_bill_custname", "char(50)", "A.CustName"), ("t_bill_address", "char(50)", "A.Address"),
            ("t_bill_tel", "char(255)", "A.Tel"), ("t_billdetail_zl", "decimal(6)", "B.Zl"),
            ("t_billdetail_goodslength", "decimal(5)", "B.GoodsLength"),
            ("t_billdetail_goodswidth", "decimal(5)", "B.GoodsWidth"),
            ("t_billdetail_goodsheigth", "decimal(5)", "B.GoodsHeigth"),
            ("t_billdetail_productname", "char(255)", "B.ProductName"), ("t_billdetail_gg", "char(255)", "B.GG"),
            ("t_billdetail_unit", "char(255)", "B.Unit"), ("t_billdetail_amount", "decimal(6)", "B.Amount"),
            ("t_billdetail_price", "decimal(6)", "B.Price"), ("t_billdetail_billmoney", "decimal(2)", "B.BillMoney"),
            ("t_bill_billstatus", "char(255)", "A.BillStatus"), ("t_billdetail_rem", "char(255)", "B.Rem"),
            ("t_bill_billno", "char(255)", "A.BillNO"), ("t_bill_ck", "char(255)", "A.Ck"),
            ("t_bill_custid", "char(255)", "A.CustID"), ("t_bill_paytypename", "char(255)", "A.PayTypeName"),
            ("t_bill_linkman", "char(255)", "A.LinkMan"), ("t_bill_salesmanname", "char(255)", "A.SalesmanName"),
            ("t_bill_tel2", "char(255)", "A.Tel"), ("t_bill_senddate", "datetime", "A.SendDate"),
            ("t_bill_orderno", "char(255)", "A.OrderNO")] + [
        ("t_bill_rem%d" % i, "char(255)", "A.Rem%d" % i) for i in range(1, 16)] + [
        ("t_billdetail_producttype", "char(255)", "B.ProductType")]
    assert len(cols) == 42
    p = Page(cols)
    W = 3700
    p.text("t_title", "header", 0, 8, W, 96, "商品销售对账单", 2, 'font.face="黑体" font.height="-16" font.weight="700"')
    p.text("t_date", "header", 0, 112, 200, 64, "日期：", 0)
    p.text("t_unit", "header", 3000, 112, 700, 64, "单位：元", 1)
    # The figures as wide as a line's (9,999,999.99) over the list's total
    # (99,999,999.99), a quantity and a price 99,999.99.
    heads = [("t_bill_billdate", "日期", 300), ("t_bill_showno", "单号", 350), ("t_bill_custname", "客户", 370),
             ("t_billdetail_productname", "商品名称", 440), ("c_gg", "规格", 328), ("t_billdetail_unit", "单位", 150),
             ("t_billdetail_amount", "数量", 305), ("t_billdetail_price", "单价", 290),
             ("t_billdetail_billmoney", "销售额", 410), ("t_bill_billstatus", "状态", 200),
             ("t_billdetail_rem", "备注", 185), ("t_billdetail_zl", "重量", 372)]
    assert sum(w for _, _, w in heads) == W
    x = 0
    xs = {}
    for name, h, w in heads:
        p.text(name + "_t", "header", x, 190, w, 64, h, 2, 'font.face="宋体" font.height="-10" font.weight="700"')
        xs[name] = (x, w)
        x += w
    p.line("l_h", "header", 0, 260, W, 260)
    # The quantity grouped as its total, with the decimals it has.
    fmts = {"t_bill_billdate": "yyyy-mm-dd", "t_billdetail_billmoney": "###,###,##0.00;-###,###,##0.00; ",
            "t_billdetail_amount": QUANTITY}
    for name, h, w in heads:
        x, w = xs[name]
        if name == "c_gg":
            p.compute("c_gg", "detail", x + 4, 4, w - 8, 64,
                      "if(t_billdetail_goodslength > 0, string(t_billdetail_goodsheigth, '########.00') + '×' + "
                      "string(t_billdetail_goodswidth, '########.00') + '×' + string(t_billdetail_goodslength, "
                      "'########.00'), t_billdetail_gg)")
        else:
            p.column(name, "detail", x + 4, 4, w - 8, 64, 1 if "amount" in name or "money" in name else 0,
                     fmts.get(name))
    # the status through its code table
    p.objs = [o.replace('name=t_bill_billstatus band=detail', 'name=t_bill_billstatus band=detail') for o in p.objs]
    p.text("t_total", "summary", 0, 8, 300, 64, "合计", 0, 'font.face="宋体" font.height="-10" font.weight="700"')
    ax, aw = xs["t_billdetail_amount"]
    p.compute("s_amount", "summary", ax + 4, 8, aw - 8, 64, "sum(t_billdetail_amount for all)", 1, QUANTITY)
    mx, mw = xs["t_billdetail_billmoney"]
    p.compute("s_money", "summary", mx + 4, 8, mw - 8, 64, "sum(t_billdetail_billmoney for all)", 1,
              "###,###,##0.00;-###,###,##0.00; ")
    zx, zw = xs["t_billdetail_zl"]
    p.compute("s_zl", "summary", zx + 4, 8, zw - 8, 64, "sum(t_billdetail_zl for all)", 1)
    p.text("t_maker", "footer", 0, 4, 200, 60, "制表：", 0)
    p.compute("c_printdate", "footer", 1000, 4, 1200, 60, "'打印日期：' + string(today(), 'yyyy-mm-dd')")
    p.compute("c_page", "footer", 2400, 4, 1300, 60,
              "'第' + string(page()) + ' 页，共 ' + string(pagecount()) + '页'", 1)
    out = ["release 1;", "rizazarori(units=0 processing=0 color=1073741824)",
           'header(height=264 color="536870912")', 'detail(height=72 color="536870912")',
           'summary(height=80 color="536870912")', 'footer(height=68 color="536870912")']
    t = table(cols, args='arguments=(("ldt_Start", datetime),("ldt_End", datetime),("ls_Cust", string),'
                         '("ls_Prod", string))',
              where=" WHERE A.NDate >= :ldt_Start AND A.NDate <= :ldt_End AND B.CustID LIKE :ls_Cust || '%' "
                    "AND B.ProductID LIKE :ls_Prod || '%' ORDER BY A.NDate, A.BillNO, B.IID",
              source="t_bill A JOIN t_billdetail B ON A.BillNO = B.BillNO")
    t = [l.replace('name=t_bill_billstatus dbname="A.BillStatus"',
                   'name=t_bill_billstatus dbname="A.BillStatus" values="已打印\t1/未打印\t0/"') for l in t]
    return "\r\n".join(out + t + p.objs) + "\r\n"


# --- the purchase print (dw_bill_in_print, template 2) ------------------------

I, H = "t_billindetail", "t_billin"
PURCHASE_QUERY = [
    ("t_billindetail_iid", "long", I + ".IID"), ("billno", "char(255)", I + ".BillNO"),
    ("showno", "char(255)", H + ".ShowNO"), ("t_billindetail_ndate", "datetime", I + ".NDate"),
    ("t_billindetail_suppid", "char(255)", I + ".SuppID"),
    ("t_billindetail_salesmanid", "char(255)", I + ".SalesmanID"),
    ("productid", "char(50)", I + ".ProductID"), ("productname", "char(50)", I + ".ProductName"),
    ("gg", "char(50)", I + ".GG"), ("unit", "char(50)", I + ".Unit"), ("amount", "decimal(2)", I + ".Amount"),
    ("price", "decimal(6)", I + ".Price"), ("billmoney", "decimal(2)", I + ".BillMoney"),
    ("rem", "char(255)", I + ".Rem"),
    ("t_billindetail_goodslength", "decimal(5)", I + ".GoodsLength"),
    ("t_billindetail_goodswidth", "decimal(5)", I + ".GoodsWidth"),
    ("t_billindetail_goodsheigth", "decimal(5)", I + ".GoodsHeigth"),
    ("t_billindetail_goodsarea", "decimal(5)", I + ".GoodsArea"),
    ("t_billindetail_zk", "decimal(2)", I + ".Zk"), ("t_billindetail_zkmoney", "decimal(2)", I + ".ZkMoney"),
    ("t_billindetail_bz", "char(255)", I + ".Bz"), ("t_billindetail_ys", "char(255)", I + ".Ys"),
    ("t_billindetail_sl", "decimal(2)", I + ".Sl"), ("t_billindetail_ph", "char(255)", I + ".Ph"),
    ("t_billindetail_zl", "decimal(2)", I + ".Zl"), ("t_billindetail_js", "long", I + ".Js"),
] + [("t_billindetail_rem%d" % i, "char(255)", I + ".Rem%d" % i) for i in range(1, 11)] + [
    ("suppname", "char(50)", H + ".SuppName"), ("address", "char(50)", H + ".Address"),
    ("t_billin_linkman", "char(255)", H + ".LinkMan"), ("t_billin_paytype", "char(255)", H + ".PayType"),
    ("t_billin_paytypename", "char(255)", H + ".PayTypeName"), ("senddate", "datetime", H + ".SendDate"),
    ("t_billin_billdate", "datetime", H + ".BillDate"),
    # The supplier's own number: the purchase save writes InBillNO, never OrderNO.
    ("inbillno", "char(255)", H + ".InBillNO"),
    ("carid", "char(255)", H + ".CarID"), ("tel", "char(255)", H + ".Tel"),
] + [("t_billin_rem%d" % i, "char(255)", H + ".Rem%d" % i) for i in range(1, 11)] + [
    ("t_billin_sales", "decimal(2)", H + ".Sales"), ("t_billin_prearrears", "decimal(2)", H + ".PreArrears"),
    ("t_billin_sumarrears", "decimal(2)", H + ".SumArrears"),
] + [("t_billindetail_rem%d" % i, "decimal(2)", I + ".Rem%d" % i) for i in range(11, 21)] + [
    ("sortid", "long", "0"),
]
assert len(PURCHASE_QUERY) == 70, len(PURCHASE_QUERY)


def purchase_print():
    p = Page(PURCHASE_QUERY)
    p.text("t_title", "header", 0, 10, WIDTH, 100, "商品采购进货单", 2,
           'font.face="宋体" font.height="-18" font.weight="700"')
    y = 130
    p.text("t_no", "header", 2500, y, 300, 64, "NO:", 1)
    p.column("showno", "header", 2810, y, 880, 64)
    y += 70
    heads = [("t_12", "供货商名称：", "suppname"), ("t_13", "供货商地址：", "address"),
             ("t_10", "联系人：", "t_billin_linkman"), ("t_9", "联系电话：", "tel"),
             ("t_17", "开单日期：", "t_billin_billdate"), ("t_14", "原始单号：", "inbillno")]
    for i, (name, label, source) in enumerate(heads):
        x = (i % 2) * 1850
        p.text(name, "header", x, y, 400, 64, label, 1)
        p.column(source, "header", x + 400, y, 1400, 64, 0, "yyyy-mm-dd" if source.endswith("date") else None)
        if i % 2 == 1:
            y += 70
    head_y = y + 4
    p.line("line_42", "header", 0, head_y - 4, WIDTH, head_y - 4)
    lines = [("sortid", "t_0", "序号"), ("productid", "t_1", "产品编码"), ("productname", "t_2", "产品名称"),
             ("gg", "t_3", "规格"), ("unit", "t_4", "单位"), ("amount", "t_5", "数量"), ("price", "t_6", "单价"),
             ("billmoney", "t_7", "金额"), ("rem", "t_8", "备注")]
    laid = shares([c for c, _, _ in lines], WIDTHS, WIDTH)
    x, xs = 0, {}
    for col, name, heading in lines:
        w = laid[col]
        p.text(name, "header", x, head_y, w, 62, heading, 2, 'font.face="宋体" font.height="-10" font.weight="700"')
        fmt = {"amount": "########", "billmoney": "########0.00", "price": MONEY, "sortid": "##"}.get(col)
        p.column(col, "detail", x + 8, 4, w - 16, 64, ALIGN.get(col, 0), fmt)
        xs[col] = (x, w)
        x += w
    p.line("line_11479", "header", 0, head_y + 70, WIDTH, head_y + 70)
    p.line("l_1", "detail", 0, ROW, WIDTH, ROW)
    mx, mw = xs["billmoney"]
    p.text("t_30a", "summary", 0, 8, 400, 64, "合计：", 0, 'font.face="宋体" font.height="-10" font.weight="700"')
    p.compute("s_billmoney", "summary", mx + 8, 8, mw - 16, 64, "sum(billmoney for all)", 1, MONEY)
    p.text("t_31", "summary", 0, 84, 560, 64, " 金额大写：", 1)
    p.compute("compute_1", "summary", 560, 84, 1900, 64, "f_chnmoney(s_billmoney)")
    p.text("t_30", "summary", 0, 160, 1800, 64, "收货单位及经手人（盖章）：", 0)
    p.text("t_29", "summary", 1850, 160, 1800, 64, "送货单位及经手人（盖章）：", 0)
    p.text("t_16", "summary", 0, 236, 400, 64, "制单人员：", 0)
    p.text("t_zd", "summary", 400, 236, 1200, 64, "", 0)
    p.compute("c_page", "footer", 0, 4, WIDTH, 60, "'第' + string(page()) + '页  共' + string(pagecount()) + '页'",
              2, None, 'font.face="宋体" font.height="-9"')
    out = ["release 1;",
           "rizazarori(units=0 processing=0 color=1073741824 print.paper.size=256 print.custompage.width=241 "
           "print.custompage.length=140 print.margin.top=76 print.margin.bottom=76 print.margin.left=86 "
           "print.margin.right=86)",
           'header(height=%d color="536870912")' % (head_y + 74), 'detail(height=%d color="536870912")' % (ROW + 4),
           'summary(height=316 color="536870912")', 'footer(height=72 color="536870912")']
    out += table(PURCHASE_QUERY, where=" WHERE t_billindetail.BillNO = :ls_BillNO ORDER BY t_billindetail.IID",
                 source="t_billindetail LEFT OUTER JOIN t_billin ON t_billindetail.BillNO = t_billin.BillNO")
    out += p.objs
    return "\r\n".join(out) + "\r\n"


PURCHASE_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "purchases", "layouts", "dw_bill_in_print.dwo"))
PURCHASE_SEED = os.path.normpath(os.path.join(HERE, "..", "..", "..", "db", "seed", "106_bill_style_purchase.sql"))


def write_purchase(text):
    with open(PURCHASE_OUT, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    with open(PURCHASE_SEED, "w", encoding="utf-8", newline="\n") as f:
        f.write("-- The shipped purchase template carries the built-in purchase print, so that\n"
                "-- printing and designing it start from a layout text. Written by\n"
                "-- business/templates/gen/make_print_layouts.py; edit the generator.\n\n")
        f.write("UPDATE T_Bill_Style SET DwSyntax = %s WHERE IID = 2;\n" % sql_text(text))
# --- statements of account ------------------------------------------------

def statement(supplier):
    """The built-in statement of account (dw_rpt_dzd, dw_rpt_in_dzd), the
    layout of templates 70 and 73 while they hold none of their own: one row
    per line of the period, the partner's name a prefix (ls_Cust), a chosen
    product exact (ls_Prod); the window narrows the rows further by filter."""
    if supplier:
        head, line, part, partid = "T_BillIn", "T_BillInDetail", "SuppName", "SuppID"
        pre, caption, title = "t_billindetail", "供应商", "商品采购对账单"
    else:
        head, line, part, partid = "T_Bill", "T_BillDetail", "CustName", "CustID"
        pre, caption, title = "t_billdetail", "客户", "商品销售对账单"
    cols = [("billdate", "datetime", "A.BillDate"), ("showno", "char(255)", "A.ShowNO"),
            (part.lower(), "char(50)", "A." + part), ("address", "char(50)", "A.Address"),
            ("t_bill_expr1004", "char(255)", "A.Tel"), (pre + "_goodslength", "decimal(5)", "B.GoodsLength"),
            (pre + "_goodswidth", "decimal(5)", "B.GoodsWidth"), (pre + "_goodsheigth", "decimal(5)", "B.GoodsHeigth"),
            ("productname", "char(50)", "B.ProductName"), ("gg", "char(50)", "B.GG"), ("unit", "char(50)", "B.Unit"),
            ("amount", "decimal(2)" if supplier else "decimal(6)", "B.Amount"), ("price", "decimal(6)", "B.Price"),
            ("billmoney", "decimal(2)", "B.BillMoney"), ("billstatus", "char(255)", "A.BillStatus"),
            ("rem", "char(255)", "B.Rem"), ("billno", "char(255)", "A.BillNO"), ("ck", "char(255)", "A.Ck"),
            (partid.lower(), "char(50)", "A." + partid), ("paytypename", "char(255)", "A.PayTypeName"),
            ("linkman", "char(255)", "A.LinkMan"), ("salesmanname", "char(255)", "A.SalesmanName"),
            ("tel", "char(255)", "A.Tel"), ("senddate", "datetime", "A.SendDate"),
            ("orderno", "char(255)", "A.OrderNO")] + [
        ("rem%d" % i, "char(255)", "A.Rem%d" % i) for i in range(1, 16)] + [
        ("producttype", "char(255)", "B.ProductType")]
    # The paid state: the delivery note's, and the purchase's too, so that
    # the supplier statement's choice takes effect.
    # The line's shop: a chain's office lists every shop's lines, each with
    # its shop (shown for it alone).
    cols.append(("regid", "char(50)", "B.RegID"))
    # A customer's lines come unordered and are sorted as they arrive, by
    # date, number and line (the line's key read for it): a chain's year
    # streams from the server's workers instead of waiting for one sort of
    # every joined row.
    cols += [("inbillno", "char(255)", "A.InBillNO"), ("issk", "char(255)", "A.IsSk")] if supplier else [
        ("issk", "char(255)", "A.IsSk"), ("iid", "long", "B.IID")]
    assert len(cols) == 44
    where = (" WHERE A.SendDate >= :ldt_Start AND A.SendDate <= :ldt_End AND (:ls_Prod = '' OR B.ProductID = :ls_Prod)"
             " AND COALESCE(B.%s, '') LIKE :ls_Cust || '%%'" % part)
    if not supplier:
        where += " AND B.Amount > 0 AND COALESCE(A.IsCancel, 0) = 0"
    if supplier:
        where += " ORDER BY A.BillDate, A.BillNO, B.IID"
    t = table(cols, args='arguments=(("ldt_Start", datetime) ("ldt_End", datetime) ("ls_Prod", string) '
                         '("ls_Cust", string))',
              where=where,
              # A note's lines are those of its own shop: every shop's
              # numbers run alike (the first edition's NULL matches as ''; its
              # purchases have no RegID: report::matchShops adds the match on
              # a chain).
              source="%s A JOIN %s B ON A.BillNO = B.BillNO%s"
                     % (head, line, "" if supplier else " AND COALESCE(A.RegID, '') = COALESCE(B.RegID, '')"))
    if not supplier:
        t.insert(len(t) - 1, ' sort="billdate A billno A iid A"')
    t = [l.replace('name=billstatus dbname="A.BillStatus"',
                   'name=billstatus dbname="A.BillStatus" values="已打印\t1/未打印\t0/"') for l in t]
    p = Page(cols)
    # Within an A4 page upright.
    W = 3080
    p.text("t_title", "header", 0, 16, W, 110, title, 2, 'font.face="宋体" font.height="-20" font.weight="700"')
    p.text("t_title2", "header", 0, 150, 2600, 64, "日期：", 0)
    p.text("t_unit", "header", W - 400, 150, 400, 64, "单位：元", 1)
    # The figures hold a price and a quantity of 99,999.99 in the lines'
    # grouped formats and a line of 9,999,999.99; the totals a statement's
    # 9,999,999,999.99, reaching left over the columns beside them. The text
    # columns print a point smaller and hold, on the page upright, the
    # names, 规格 and numbers they held at ten points before the figures
    # widened (备注 a little less).
    heads = [("billdate", "日期", 302), ("showno", "单号", 330), (part.lower(), caption, 350),
             ("productname", "商品名称", 380), ("c_gg", "规格", 280), ("unit", "单位", 120), ("amount", "数量", 305),
             ("price", "单价", 305), ("billmoney", "销售额", 391), ("billstatus", "状态", 175), ("rem", "备注", 142)]
    assert sum(w for _, _, w in heads) == W
    figures = ("amount", "price", "billmoney")
    x = 0
    xs = {}
    for name, h, w in heads:
        cap = (pre + "_rem_t") if name == "rem" else name + "_t"
        p.text(cap, "header", x, 236, w, 68, h, 2, 'font.face="宋体" font.height="-10" font.weight="700"')
        xs[name] = (x, w)
        x += w
    p.text("regid_t", "header", W, 236, 200, 68, "门店", 2, 'font.face="宋体" font.height="-10" font.weight="700"',
           ' visible="0"')
    xs["regid"] = (W, 200)
    p.line("l_head", "header", 0, 308, W, 308)
    fmts = {"billdate": "yyyy-mm-dd", "billmoney": "###,###,##0.00;-###,###,##0.00; ",
            "amount": "########0.00;-########0.00; ", "price": "########0.00;-########0.00; "}
    # A partner's name, a product's, 规格 and 备注 too long for their
    # columns go on to a second line of their own cell: the row is two
    # lines high, its figures on the first.
    wraps = (part.lower(), "productname", "c_gg", "rem")
    for name, h, w in heads:
        x, w = xs[name]
        lh = 120 if name in wraps else 64
        # A one-line cell stands in the row's middle, beside a text that
        # takes one line of its two as a wrapped one's lines stand around it.
        ty = 4 if name in wraps else 32
        # A text starts clear of the figure or text that fills the cell
        # before it.
        tx, tw = (x + 4, w - 8) if name in figures else (x + 8, w - 12)
        if name == "c_gg":
            p.compute("c_gg", "detail", tx, ty, tw, lh,
                      "if(%s_goodslength > 0, string(%s_goodsheigth, '########.00') + '×' + "
                      "string(%s_goodswidth, '########.00') + '×' + string(%s_goodslength, "
                      "'########.00'), gg)" % (pre, pre, pre, pre), font=TEXT9)
        else:
            p.column(name, "detail", tx, ty, tw, lh, 1 if name in figures else 0, fmts.get(name),
                     font=FONT if name in figures else TEXT9)
    x, w = xs["regid"]
    p.column("regid", "detail", x + 4, 4, w - 8, 64)
    p.objs[-1] = p.objs[-1][:-1] + ' visible="0")'
    p.text("s_billdate", "summary", 0, 8, 300, 64, "合计", 0, 'font.face="宋体" font.height="-10" font.weight="700"')
    ax, aw = xs["amount"]
    p.compute("s_amount", "summary", ax + aw - 4 - TOTAL, 8, TOTAL, 64, "sum(amount for all)", 1,
              "###,###,##0.######;-###,###,##0.######; ")
    mx, mw = xs["billmoney"]
    p.compute("s_billmoney", "summary", mx + mw - 4 - TOTAL, 8, TOTAL, 64, "sum(billmoney for all)", 1,
              "###,###,##0.00;-###,###,##0.00; ")
    p.compute("c_printdate", "footer", 0, 4, 900, 60, "'打印日期：' + string(today(), 'yyyy-mm-dd')")
    p.compute("c_page", "footer", 1100, 4, 900, 60,
              "'第' + string(page()) + ' 页，共 ' + string(pagecount()) + '页'", 0)
    p.text("t_date", "footer", 2300, 4, 200, 60, "制表：", 0)
    p.text("t_user", "footer", 2500, 4, 580, 60, "", 0)
    out = ["release 1;", "rizazarori(units=0 processing=0 color=1073741824)",
           'header(height=312 color="536870912")', 'detail(height=128 color="536870912")',
           'summary(height=80 color="536870912")', 'footer(height=68 color="536870912")']
    return "\r\n".join(out + t + p.objs) + "\r\n"


# --- quotations --------------------------------------------------------------

def quotation():
    """dw_bill_bj_print: the quotation's built-in layout, which template 72
    falls back to while it holds no layout of its own."""
    D_, B_ = "t_billbjdetail", "t_bill_bj"
    cols = [("t_billbjdetail_iid", "long", D_ + ".IID"), ("billno", "char(255)", D_ + ".BillNO"),
            ("showno", "char(255)", B_ + ".ShowNO"), ("t_billbjdetail_ndate", "datetime", D_ + ".NDate"),
            ("t_billbjdetail_custid", "char(255)", D_ + ".CustID"),
            ("t_billbjdetail_salesmanid", "char(255)", D_ + ".SalesmanID"),
            ("productid", "char(50)", D_ + ".ProductID"), ("productname", "char(50)", D_ + ".ProductName"),
            ("gg", "char(50)", D_ + ".GG"), ("unit", "char(50)", D_ + ".Unit"),
            ("amount", "decimal(2)", D_ + ".Amount"), ("price", "decimal(6)", D_ + ".Price"),
            ("billmoney", "decimal(2)", D_ + ".BillMoney"), ("rem", "char(255)", D_ + ".Rem")] + [
        ("t_billbjdetail_" + n.lower(), "decimal(5)", D_ + "." + n)
        for n in ("GoodsLength", "GoodsWidth", "GoodsHeigth", "GoodsArea")] + [
        ("t_billbjdetail_zk", "decimal(2)", D_ + ".Zk"), ("t_billbjdetail_zkmoney", "decimal(2)", D_ + ".ZkMoney"),
        ("t_billbjdetail_bz", "char(255)", D_ + ".Bz"), ("t_billbjdetail_ys", "char(255)", D_ + ".Ys"),
        ("t_billbjdetail_sl", "decimal(2)", D_ + ".Sl"), ("t_billbjdetail_ph", "char(255)", D_ + ".Ph"),
        ("t_billbjdetail_zl", "decimal(2)", D_ + ".Zl"), ("t_billbjdetail_js", "long", D_ + ".Js")] + [
        ("t_billbjdetail_rem%d" % i, "char(255)", D_ + ".Rem%d" % i) for i in range(1, 11)] + [
        ("custname", "char(50)", B_ + ".CustName"), ("address", "char(50)", B_ + ".Address"),
        ("t_bill_bj_linkman", "char(255)", B_ + ".LinkMan"), ("t_bill_bj_paytype", "char(255)", B_ + ".PayType"),
        ("t_bill_bj_paytypename", "char(255)", B_ + ".PayTypeName"), ("senddate", "datetime", B_ + ".SendDate"),
        ("t_bill_bj_billdate", "datetime", B_ + ".BillDate"), ("orderno", "char(255)", B_ + ".OrderNO"),
        ("carid", "char(255)", B_ + ".CarID"), ("tel", "char(255)", B_ + ".Tel")] + [
        ("t_bill_bj_rem%d" % i, "char(255)", B_ + ".Rem%d" % i) for i in range(1, 11)] + [
        ("t_bill_bj_sales", "decimal(2)", B_ + ".Sales"), ("t_bill_bj_prearrears", "decimal(2)", B_ + ".PreArrears"),
        ("t_bill_bj_sumarrears", "decimal(2)", B_ + ".SumArrears")] + [
        ("t_billbjdetail_rem%d" % i, "decimal(2)", D_ + ".Rem%d" % i) for i in range(11, 21)] + [
        ("sortid", "long", "0")]
    assert len(cols) == 70, len(cols)
    p = Page(cols)
    W = 3400  # inside an A4 page's width
    bold = 'font.face="宋体" font.height="-10" font.weight="700"'
    p.compute("c_title", "header", 0, 16, W, 100, "'(' + custname + ')' + '报价单'", 2,
              font='font.face="宋体" font.height="-18" font.weight="700"')
    p.text("t_date", "header", 0, 150, 300, 64, "报价日期：")
    p.column("t_bill_bj_billdate", "header", 300, 150, 500, 64, 0, "yyyy-mm-dd")
    p.text("t_no", "header", 2400, 150, 160, 64, "NO:")
    p.column("showno", "header", 2560, 150, 840, 64)
    heads = [("productid", "产品编码", 480), ("productname", "产品名称", 900), ("gg", "规格", 520),
             ("unit", "单位", 280), ("price", "报价", 420), ("rem", "备注", 800)]
    assert sum(w for _, _, w in heads) == W
    p.line("l_top", "header", 0, 232, W, 232)
    x = 0
    for name, h, w in heads:
        p.text(name + "_t", "header", x, 244, w, 64, h, 2, bold)
        x += w
    p.line("l_head", "header", 0, 316, W, 316)
    x = 0
    for i, (name, h, w) in enumerate(heads):
        p.column(name, "detail", x + 8, 4, w - 16, 64, 1 if name == "price" else 0,
                 "########0.00" if name == "price" else None)
        p.line("l_v%d" % i, "detail", x, 0, x, 72)
        p.line("l_hv%d" % i, "header", x, 232, x, 316)
        x += w
    p.line("l_vend", "detail", W, 0, W, 72)
    p.line("l_hvend", "header", W, 232, W, 316)
    p.line("l_row", "detail", 0, 72, W, 72)
    p.text("t_maker", "footer", 0, 8, 300, 64, "制单人员：")
    p.text("t_zd", "footer", 300, 8, 600, 64, "")
    p.text("t_total", "footer", 2200, 8, 200, 64, "合计：")
    p.compute("compute_1", "footer", 2400, 8, 1000, 64, "count(productid for all) + '种商品'")
    out = ["release 1;", "rizazarori(units=0 processing=0 color=1073741824)",
           'header(height=320 color="536870912")', 'detail(height=72 color="536870912")',
           'summary(height=0 color="536870912")', 'footer(height=80 color="536870912")']
    t = table(cols, where=" WHERE t_billbjdetail.BillNO = :ls_BillNO ORDER BY t_billbjdetail.IID",
              source="t_billbjdetail LEFT OUTER JOIN t_bill_bj ON t_billbjdetail.BillNO = t_bill_bj.BillNO")
    return "\r\n".join(out + t + p.objs) + "\r\n"


# --- seed -------------------------------------------------------------------

SEED_HEAD = """-- Print templates a new installation needs. Written by
-- business/templates/gen/make_print_layouts.py together with the built-in
-- layouts whose text the delivery-note templates carry; edit the generator,
-- not this file.
--
-- 1 is the delivery-note template every new template is copied from; 14 to
-- 21 further delivery-note designs; 70 to 73 the statement, order, quotation
-- and purchase-statement templates that their printing opens by number
-- (their layouts come with that printing); 4 the cheque template over the
-- cheque picture; then one template of each further kind and the built-in
-- waybills. Sizes are in cm.
"""

OTHER_ROWS = [
    # IID, StyleName, ReportDw, BaseDw, W, H, T, L, Row, IsShowSort, kind, default, rem
    (2, "dw_bill_in_print", "入库单", "dw_bill_in_print", "24.1", "14", "0.5", "0.5", "8", 1, "4", "1", "进货单打印"),
    (3, "dw_wlz_sj", "收款收据", "dw_wlz_sj", "24.1", "14", "0.5", "0.5", "1", 0, "10", "1", "客户收款打印"),
    (5, "dw_pos_lable", "商品标签", "dw_pos_lable", "4", "3", "0", "0", "1", 0, "11", "1", "条码标签"),
    (6, "dw_exp_01", "申通快递", "dw_exp_01", "23", "12.7", "0", "0", "1", 0, "2", "1", "底图 KdImg/stkd.jpg"),
    (7, "dw_exp_02", "顺丰速运", "dw_exp_02", "23", "12.7", "0", "0", "1", 0, "2", None, "底图 KdImg/sfkd.jpg"),
    (8, "dw_exp_03", "速尔快递", "dw_exp_03", "23", "12.7", "0", "0", "1", 0, "2", None, "底图 KdImg/sekd.jpg"),
    (9, "dw_exp_04", "中通速递", "dw_exp_04", "23", "12.7", "0", "0", "1", 0, "2", None, "底图 KdImg/中通速递.jpg"),
    (10, "dw_exp_05", "圆通速递", "dw_exp_05", "23", "12.7", "0", "0", "1", 0, "2", None, "底图 KdImg/圆通速递.jpg"),
    (11, "dw_exp_06", "优速快递", "dw_exp_06", "23", "12.7", "0", "0", "1", 0, "2", None, "底图 KdImg/优速快递.jpg"),
    (12, "dw_exp_07", "龙邦速递", "dw_exp_07", "23", "12.7", "0", "0", "1", 0, "2", None, "底图 KdImg/龙邦速递.jpg"),
    (13, "dw_exp_08", "EMS快递", "dw_exp_08", "23", "12.7", "0", "0", "1", 0, "2", None, "底图 KdImg/EMS快递.jpg"),
    (70, "dw_rpt_dzd", "对账单", "dw_rpt_dzd", "21", "29.7", "0.5", "0.5", "30", 1, "5", "1", "客户对账单"),
    (71, "dw_bill_dd_print", "订单", "dw_bill_dd_print", "24.1", "14", "0.5", "0.5", "8", 1, "6", "1", "订单打印"),
    (72, "dw_bill_bj_print", "报价单", "dw_bill_bj_print", "21", "29.7", "0.5", "0.5", "20", 1, "7", "1", "报价单打印"),
    (73, "dw_rpt_in_dzd", "采购对账单", "dw_rpt_in_dzd", "21", "29.7", "0.5", "0.5", "30", 1, "8", "1", "供应商对账单"),
]

DELIVERY_ROWS = [  # IID, layout number, name, default, remark
    (1, 1, "送货单", "1", "新模板都由此模板复制"), (14, 2, "送货单(序号)", None, "带序号的送货单"),
    (15, 4, "送货单(三联)", None, "三联送货单"), (16, 7, "送货单(四联)", None, "四联送货单"),
    (17, 11, "送货单(表格)", None, "带表格线的送货单"), (18, 12, "送货单(金额格)", None, "金额分位填写"),
    (19, 23, "发货单(板材)", None, "长宽厚与材积"), (20, 10, "收据(送货)", None, "收据样式"),
    (21, 29, "送货单(交货地点)", None, "带交货地点"),
]


def sql_text(s):
    return "NULL" if s is None else "'" + s.replace("'", "''") + "'"


def write_seed(texts, cheque_text):
    rows = []
    for iid, n, name, default, rem in DELIVERY_ROWS:
        base = "dw_print_%03d" % n
        rows.append("  (%d, NULL, %s, %s, %s, '24.1', '14', '0.5', '0.5', '0', '0', '8', 1, '1', %s, %s, 'admin', "
                    "'2026-01-01')" % (iid, sql_text(name), sql_text(base), sql_text(texts[base]), sql_text(default),
                                      sql_text(rem)))
    rows.append("  (4, 'dw_zp_001', '工商银行支票', 'dw_zp_001', %s, '22.5', '8', '0', '0', '0', '0', '1', 0, '3', "
                "'1', '支票套打 底图 ZpImg/工商银行支票.png', 'admin', '2026-01-01')" % sql_text(cheque_text))
    for r in OTHER_ROWS:
        iid, style, name, base, w, h, t, l, row, sort, kind, default, rem = r
        # The waybill templates carry the forms make_waybill_layouts.py writes.
        text = None
        if kind == "2":
            with open(os.path.join(WAYBILLS, base + ".dwo"), encoding="utf-8", newline="") as f:
                text = f.read()
        rows.append("  (%d, %s, %s, %s, %s, '%s', '%s', '%s', '%s', '0', '0', '%s', %d, '%s', %s, %s, 'admin', "
                    "'2026-01-01')" % (iid, sql_text(style), sql_text(name), sql_text(base), sql_text(text), w, h,
                                      t, l, row, sort, kind, sql_text(default), sql_text(rem)))
    with open(SEED, "w", encoding="utf-8", newline="\n") as f:
        f.write(SEED_HEAD)
        f.write("\nINSERT INTO T_Bill_Style (IID, StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, "
                "BillTop, BillLeft, MoveTop, MoveLeft, Row, IsShowSort, BillType, IsDefault, Rem, Maker, MakeDate) "
                "VALUES\n")
        f.write(",\n".join(rows) + ";\n")


# --- the sales-order print ------------------------------------------------

ORDERS_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "orders", "layouts"))
DD, BD = "t_billdddetail", "t_bill_dd"
DD_QUERY = [
    ("t_billdddetail_iid", "long", DD + ".iid"), ("billno", "char(255)", DD + ".billno"),
    ("showno", "char(255)", BD + ".showno"), ("t_billdddetail_ndate", "datetime", DD + ".ndate"),
    ("t_billdddetail_custid", "char(255)", DD + ".custid"),
    ("t_billdddetail_salesmanid", "char(255)", DD + ".salesmanid"),
    ("productid", "char(50)", DD + ".productid"), ("productname", "char(50)", DD + ".productname"),
    ("gg", "char(50)", DD + ".gg"), ("unit", "char(50)", DD + ".unit"), ("amount", "decimal(2)", DD + ".amount"),
    ("price", "decimal(6)", DD + ".price"), ("billmoney", "decimal(2)", DD + ".billmoney"),
    ("rem", "char(255)", DD + ".rem"),
] + [("t_billdddetail_" + n.lower(), "decimal(5)", DD + "." + n)
     for n in ("GoodsLength", "GoodsWidth", "GoodsHeigth", "GoodsArea")] + [
    ("t_billdddetail_zk", "decimal(2)", DD + ".Zk"), ("t_billdddetail_zkmoney", "decimal(2)", DD + ".ZkMoney"),
    ("t_billdddetail_bz", "char(255)", DD + ".Bz"), ("t_billdddetail_ys", "char(255)", DD + ".Ys"),
    ("t_billdddetail_sl", "decimal(2)", DD + ".Sl"), ("t_billdddetail_ph", "char(255)", DD + ".Ph"),
    ("t_billdddetail_zl", "decimal(2)", DD + ".Zl"), ("t_billdddetail_js", "long", DD + ".Js"),
] + [("t_billdddetail_rem%d" % i, "char(255)", DD + ".Rem%d" % i) for i in range(1, 11)] + [
    ("custname", "char(50)", BD + ".custname"), ("address", "char(50)", BD + ".Address"),
    ("t_bill_dd_linkman", "char(255)", BD + ".LinkMan"), ("t_bill_dd_paytype", "char(255)", BD + ".PayType"),
    ("t_bill_dd_paytypename", "char(255)", BD + ".PayTypeName"), ("senddate", "datetime", BD + ".SendDate"),
    ("t_bill_dd_billdate", "datetime", BD + ".BillDate"), ("orderno", "char(255)", BD + ".OrderNO"),
    ("carid", "char(255)", BD + ".CarID"), ("tel", "char(255)", BD + ".Tel"),
] + [("t_bill_dd_rem%d" % i, "char(255)", BD + ".Rem%d" % i) for i in range(1, 11)] + [
    ("t_bill_dd_" + n.lower(), "decimal(2)", BD + "." + n) for n in ("Sales", "PreArrears", "SumArrears", "PayMoney")
] + [("t_billdddetail_rem%d" % i, "decimal(2)", DD + ".Rem%d" % i) for i in range(11, 21)] + [
    ("sortid", "long", "0"),
]
assert len(DD_QUERY) == 71, len(DD_QUERY)


def dw_bill_dd_print():
    p = Page(DD_QUERY)
    bold = 'font.face="宋体" font.height="-10" font.weight="700"'
    p.text("t_title", "header", 0, 10, WIDTH, 100, "订  货  单", 2, 'font.face="黑体" font.height="-18" font.weight="700"')
    p.line("l_title", "header", 1250, 116, WIDTH - 1250, 116)
    y = 140
    p.text("t_no", "header", 2500, y, 300, 64, "NO:", 1)
    p.column("showno", "header", 2810, y, 880, 64)
    y += 70
    p.text("t_custname", "header", 0, y, 360, 64, "客户名称：", 1)
    p.column("custname", "header", 360, y, 1400, 64)
    p.text("t_billdate", "header", 1850, y, 360, 64, "订货日期：", 1)
    p.column("t_bill_dd_billdate", "header", 2210, y, 600, 64, 0, "yyyy-mm-dd")
    y += 70
    p.text("t_senddate", "header", 0, y, 360, 64, "送货日期：", 1)
    p.column("senddate", "header", 360, y, 600, 64, 0, "yyyy-mm-dd")
    p.text("t_paymoney", "header", 1850, y, 360, 64, "预付定金：", 1)
    p.column("t_bill_dd_paymoney", "header", 2210, y, 600, 64, 1, MONEY)
    y += 70
    head_y = y + 4
    p.line("l_head_top", "header", 0, head_y - 4, WIDTH, head_y - 4)
    laid = shares(A, WIDTHS, WIDTH)
    x, xs = 0, []
    for c in A:
        w = laid[c]
        xs.append((c, x, w))
        p.text(c + "_t", "header", x, head_y, w, 62, HEADING[c], 2, bold)
        x += w
    p.line("l_head_bottom", "header", 0, head_y + 70, WIDTH, head_y + 70)
    header_h = head_y + 74
    for c, x, w in xs:
        p.column(c, "detail", x + 8, 4, w - 16, 64, ALIGN.get(c, 0), FORMATS.get(c))
    p.line("l_row", "detail", 0, ROW, WIDTH, ROW)
    pos = {c: (x, w) for c, x, w in xs}
    p.text("t_sum", "summary", 0, 8, 400, 64, "合计：", 0, bold)
    ax, aw = pos["amount"]
    p.compute("compute_2", "summary", ax + 8, 8, aw - 16, 64, "sum(amount for all)", 1, "########")
    mx, mw = pos["billmoney"]
    p.compute("s_billmoney", "summary", mx + 8, 8, mw - 16, 64, "sum(billmoney for all)", 1, MONEY)
    p.line("l_sum", "summary", 0, 80, WIDTH, 80)
    p.text("t_user", "summary", 0, 96, 360, 64, "制单人员：", 1)
    p.compute("c_user", "summary", 360, 96, 900, 64, "f_getuser()")
    p.compute("c_page", "footer", 0, 4, WIDTH, 60, "'第' + string(page()) + '页  共' + string(pagecount()) + '页'", 2,
              None, 'font.face="宋体" font.height="-9"')
    out = ["release 1;",
           "rizazarori(units=0 processing=0 color=1073741824 print.paper.size=256 print.custompage.width=241 "
           "print.custompage.length=140 print.margin.top=76 print.margin.bottom=76 print.margin.left=86 "
           "print.margin.right=86)",
           'header(height=%d color="536870912")' % header_h, 'detail(height=%d color="536870912")' % (ROW + 4),
           'summary(height=180 color="536870912")', 'footer(height=72 color="536870912")']
    # Lines in the order they were entered; the print sorts them by key again.
    out += table(DD_QUERY, where=" WHERE t_billdddetail.billno = :ls_BillNO ORDER BY t_billdddetail.iid",
                 source="t_billdddetail LEFT OUTER JOIN t_bill_dd ON t_billdddetail.BillNO = t_bill_dd.BillNO")
    out += p.objs
    return "\r\n".join(out) + "\r\n"


def main():
    with open(os.path.join(ORDERS_OUT, "dw_bill_dd_print.dwo"), "w", encoding="utf-8", newline="") as f:
        f.write(dw_bill_dd_print())
    texts = {}
    for n, spec in LAYOUTS.items():
        texts["dw_print_%03d" % n] = build(n, spec)
    texts["dw_bill_test"] = build(0, TEST)
    texts["dw_mprint"] = dw_mprint()
    texts["dw_print_tmp"] = dw_print_tmp()
    texts["dw_rpt_dzd"] = statement(False)
    texts["dw_rpt_in_dzd"] = statement(True)
    for name, text in texts.items():
        with open(os.path.join(OUT, name + ".dwo"), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    with open(os.path.join(ORDERS_OUT, "dw_bill_bj_print.dwo"), "w", encoding="utf-8", newline="") as f:
        f.write(quotation())
    cheque = os.path.join(OUT, "dw_zp_001.dwo")
    cheque_text = open(cheque, encoding="utf-8", newline="").read() if os.path.exists(cheque) else None
    write_seed(texts, cheque_text)
    write_purchase(purchase_print())


if __name__ == "__main__":
    main()
