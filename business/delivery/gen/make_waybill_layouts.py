#!/usr/bin/env python3
"""Writes the built-in waybill forms dw_exp_01..dw_exp_08, the two waybill
grids dw_bill_exp_list and dw_bill_exp_brow into ../layouts/, and the boxes
of each form into boxes.txt, which draw_waybill_forms.cxx reads to draw the
blank consignment forms of program/KdImg/ the layouts stand on. The seed rows
of the waybill templates take these texts (business/templates/gen/
make_print_layouts.py reads them). Run both after changing a table below and
commit what they write."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "layouts"))

# T_Bill_Exp in table order: name, type.
COLUMNS = [("IID", "long"), ("SendBillID", "long"), ("BillType", "char(100)"), ("BillNO", "char(40)"),
           ("NDate", "datetime"), ("Maker", "char(50)"), ("IsPrint", "char(50)"), ("Start", "char(50)"),
           ("Target", "char(50)"), ("Rec_Code", "char(100)"), ("Rec_Name", "char(100)"), ("Rec_Unit", "char(150)"),
           ("rec_country", "char(100)"), ("Rec_Province", "char(50)"), ("Rec_City", "char(20)"),
           ("Rec_Town", "char(50)"), ("Rec_Address", "char(255)"), ("Rec_Phone", "char(50)"),
           ("Rec_Tel", "char(50)"), ("Rec_ZipCode", "char(50)"), ("Goods", "char(200)"), ("Packs", "char(50)"),
           ("Weight", "char(50)"), ("Volume", "char(50)"), ("Send_Name", "char(50)"), ("Send_Unit", "char(150)"),
           ("send_country", "char(100)"), ("Send_Province", "char(50)"), ("Send_City", "char(50)"),
           ("Send_Town", "char(50)"), ("Send_Address", "char(255)"), ("Send_Phone", "char(50)"),
           ("Send_Tel", "char(50)"), ("Send_ZipCode", "char(50)"), ("Send_Time", "char(40)"),
           ("Send_Code", "char(50)"), ("Send_Sign", "char(40)"), ("IsSign", "char(255)"), ("Sign_Time", "char(255)"),
           ("Rem", "char(255)"), ("return_no", "char(50)"), ("accno", "char(50)"), ("fee", "char(100)"),
           ("bjfee", "char(100)"), ("bjmoney", "char(100)"), ("urgent", "char(100)"), ("bagging", "char(100)"),
           ("otherfee", "char(100)"), ("totalfee", "char(100)"), ("AgenFee", "char(50)"), ("AgenFeeCn", "char(50)"),
           ("rec_mail", "char(100)"), ("rec_qq", "char(100)"), ("rec_ww", "char(100)"), ("rec_msn", "char(100)"),
           ("rec_worker", "char(50)")] + \
          [("rem%02d" % i, "char(100)" if i <= 6 else "char(255)") for i in range(1, 11)] + \
          [("check%02d" % i, "char(255)") for i in range(1, 11)]
assert len(COLUMNS) == 76

LABELS = {
    "send_name": "寄件人", "send_unit": "寄件公司", "send_address": "详细地址", "send_phone": "固定电话",
    "send_tel": "手机号码", "send_code": "客户代码", "send_province": "省", "send_city": "市", "send_town": "县",
    "send_zipcode": "邮编", "rec_name": "收件人", "rec_unit": "收件单位", "rec_address": "收件人地址",
    "rec_phone": "固定电话", "rec_tel": "手机号码", "rec_code": "客户代码", "rec_province": "省", "rec_city": "市",
    "rec_town": "县", "rec_zipcode": "邮编", "start": "始发地", "target": "目的地", "goods": "托运物品名称",
    "packs": "件数", "weight": "重量", "fee": "运费", "rem": "备注", "billno": "快递单号",
}

SIX = ["send_name", "send_unit", "send_province", "send_city", "send_town", "send_address", "send_tel", "send_phone",
       "rec_name", "rec_unit", "rec_province", "rec_city", "rec_town", "rec_address", "rec_tel", "rec_phone",
       "start", "target", "goods", "packs", "weight", "fee", "rem", "billno"]

# name: (picture, width, height, courier title, columns, tick labels)
FORMS = {
    "dw_exp_01": ("stkd.jpg", 3785, 1832, "申通快递", ["send_name", "send_unit", "send_address", "send_phone",
                  "send_tel", "rec_name", "rec_unit", "rec_address", "rec_phone", "rec_tel", "start", "target",
                  "goods", "packs", "weight", "billno", "check01"], {"check01": "保价"}),
    "dw_exp_02": ("sfkd.jpg", 3543, 2020, "顺丰速运", ["send_name", "send_unit", "send_address", "send_tel",
                  "send_code", "rec_name", "rec_unit", "rec_address", "rec_tel", "rec_code", "goods", "packs",
                  "weight", "fee", "rem", "billno", "check01", "check02", "check03", "check04"],
                  {"check01": "寄方付", "check02": "收方付", "check03": "第三方付", "check04": "月结"}),
    "dw_exp_03": ("sekd.jpg", 3790, 2024, "速尔快递", ["send_name", "send_unit", "send_address", "send_tel",
                  "send_phone", "rec_name", "rec_unit", "rec_province", "rec_city", "rec_town", "rec_address",
                  "rec_tel", "rec_phone", "goods", "packs", "weight", "fee", "rem", "billno", "check01", "check02",
                  "check03"], {"check01": "到付", "check02": "现金", "check03": "月结"}),
    "dw_exp_04": ("中通速递.jpg", 3794, 1832, "中通速递", ["send_name", "send_unit", "send_province", "send_city",
                  "send_town", "send_address", "send_tel", "send_zipcode", "rec_name", "rec_unit", "rec_province",
                  "rec_city", "rec_town", "rec_address", "rec_tel", "rec_zipcode", "start", "target", "goods",
                  "packs", "weight", "fee", "rem", "billno"], {}),
    "dw_exp_05": ("圆通速递.jpg", 3790, 1836, "圆通速递", SIX[:-1] + ["billno", "check01", "check02"],
                  {"check01": "到付", "check02": "月结"}),
    "dw_exp_06": ("优速快递.jpg", 3785, 1824, "优速快递", SIX, {}),
    "dw_exp_07": ("龙邦速递.jpg", 3790, 1824, "龙邦速递", SIX, {}),
    "dw_exp_08": ("EMS快递.jpg", 3781, 1836, "EMS快递", ["send_name", "send_unit", "send_province", "send_city",
                  "send_town", "send_address", "send_tel", "send_code", "send_zipcode", "rec_name", "rec_unit",
                  "rec_province", "rec_city", "rec_town", "rec_address", "rec_tel", "rec_code", "rec_zipcode",
                  "goods", "packs", "weight", "fee", "rem", "billno"], {}),
}

FONT = 'font.face="宋体" font.height="-12" font.weight="400" font.charset="134"'
GRID_FONT = 'font.face="宋体" font.height="-9" font.weight="400" font.charset="134"'
TRANSPARENT = 'background.mode="1" background.color="553648127"'
ID = {name.lower(): i + 1 for i, (name, _) in enumerate(COLUMNS)}


def table(update):
    lines = []
    for name, kind in COLUMNS:
        attrs = 'type=%s name=%s dbname="T_Bill_Exp.%s"' % (kind, name.lower(), name)
        if update:
            attrs += " key=yes identity=yes updatewhereclause=yes" if name == "IID" else " update=yes"
        lines.append(("table(column=(" if not lines else " column=(") + attrs + ")")
    names = ", ".join(n for n, _ in COLUMNS)
    lines.append(' retrieve="SELECT %s FROM T_Bill_Exp WHERE IID = :ll_IID"' % names)
    lines.append(' update="T_Bill_Exp" updatewhere=0 updatekeyinplace=no arguments=(("ll_IID", number)))')
    return lines


def rows_of(fields):
    """The form's rows: province, city and county share one row."""
    rows, region = [], [f for f in fields if f.endswith(("_province", "_city", "_town"))]
    placed = False
    for f in fields:
        if f in region:
            if not placed:
                rows.append(region)
                placed = True
        else:
            rows.append([f])
    return rows


def boxes(width, height, fields, ticks):
    """Each field's box on the form: (field, x, y, w, h). Sender top left,
    recipient below it, the consignment on the right, ticks under it."""
    top = 260
    left_w = int(width * 0.6) - 60
    out = []
    send = [f for f in fields if f.startswith("send_")]
    rec = [f for f in fields if f.startswith("rec_")]
    other = [f for f in fields if not f.startswith(("send_", "rec_", "check")) and f != "billno"]
    checks = [f for f in fields if f.startswith("check")]
    half = (height - top - 60) // 2

    def block(items, y0, x0, w, h):
        rs = rows_of(items)
        if not rs:
            return
        rh = min(170, h // len(rs))
        for i, r in enumerate(rs):
            cw = w // len(r)
            for j, f in enumerate(r):
                out.append((f, x0 + j * cw, y0 + i * rh, cw, rh))

    block(send, top, 40, left_w, half)
    block(rec, top + half + 20, 40, left_w, half)
    rx = 40 + left_w + 40
    rw = width - rx - 40
    block(other, top, rx, rw, height - top - 60 - (200 if checks else 0))
    if checks:
        cw = rw // len(checks)
        for j, f in enumerate(checks):
            out.append((f, rx + j * cw, height - 260, cw, 200))
    if "billno" in fields:
        out.append(("billno", width - 1500, 60, 1460, 150))
    return out


def form(name, spec):
    picture, width, height, title, fields, ticks = spec
    out = ["release 1;",
           'rizazarori(units=0 processing=0 color=1073741824 print.paper.size=256 print.custompage.width=230 '
           'print.custompage.length=127 print.margin.top=0 print.margin.bottom=0 print.margin.left=0 '
           'print.margin.right=0)',
           'header(height=0 color="536870912")', 'detail(height=%d color="536870912")' % height,
           'summary(height=0 color="536870912")', 'footer(height=0 color="536870912")']
    out += table(True)
    out.append('bitmap(name=p_back band=detail filename="KdImg\\\\%s" invert="0" border="0" x="0" y="0" '
               'height="%d" width="%d")' % (picture, height, width))
    seq = 10
    for f, x, y, w, h in boxes(width, height, fields, ticks):
        label = LABELS.get(f, ticks.get(f, ""))
        lw = 60 + 58 * len(label) if not f.startswith("check") else 0
        common = 'band=detail id=%d alignment="0" tabsequence=%d border="0" color="33554432"' % (ID[f], seq)
        if f.startswith("check"):
            col = ('column(name=%s %s x="%d" y="%d" height="72" width="%d" checkbox.text="%s" checkbox.on="1" '
                   'checkbox.off="0" %s %s)' % (f, common, x + 40, y + 60, w - 80, ticks.get(f, ""), FONT,
                                                  TRANSPARENT))
        else:
            col = ('column(name=%s %s x="%d" y="%d" height="76" width="%d" format="[general]" edit.autoselect=yes '
                   '%s %s)' % (f, common, x + lw, y + (h - 76) // 2 + 8, max(120, w - lw - 30), FONT, TRANSPARENT))
        out.append(col)
        seq += 10
    return "\r\n".join(out) + "\r\n", [(f, x, y, w, h, LABELS.get(f, ticks.get(f, "")))
                                        for f, x, y, w, h in boxes(width, height, fields, ticks)]


def template_list():
    return "\r\n".join([
        "release 1;", "rizazarori(units=0 processing=0 color=1073741824)", 'header(height=80 color="536870912")',
        'detail(height=84 color="536870912")', 'summary(height=0 color="536870912")',
        'footer(height=0 color="536870912")',
        'table(column=(type=long name=iid dbname="T_Bill_Style.IID" key=yes updatewhereclause=yes)',
        ' column=(type=char(255) name=stylename dbname="T_Bill_Style.StyleName" update=yes updatewhereclause=yes)',
        ' column=(type=char(1) name=isdefault dbname="T_Bill_Style.IsDefault" update=yes updatewhereclause=yes)',
        ' column=(type=char(255) name=rem dbname="T_Bill_Style.Rem" update=yes updatewhereclause=yes)',
        ' column=(type=char(32766) name=dwsyntax dbname="T_Bill_Style.DwSyntax")',
        ' column=(type=char(255) name=reportdw dbname="T_Bill_Style.ReportDw")',
        ' retrieve="SELECT IID, StyleName, IsDefault, Rem, DwSyntax, ReportDw FROM T_Bill_Style WHERE BillType = \'2\' '
        'ORDER BY IID"',
        ' update="T_Bill_Style" updatewhere=0 updatekeyinplace=no)',
        'text(name=reportdw_t band=header alignment="2" text="快递模板" border="6" color="33554432" x="9" y="4" '
        'height="72" width="800" %s background.mode="1" background.color="553648127")' % GRID_FONT,
        'column(name=reportdw band=detail id=6 alignment="0" tabsequence=0 border="0" color="33554432" x="9" '
        'y="4" height="76" width="800" %s %s)' % (FONT, TRANSPARENT)]) + "\r\n"


BROWSE = [("ndate", "开单时间", 480), ("billtype", "快递名称", 300), ("billno", "快递单号", 360),
          ("start", "始发地", 300), ("target", "目的地", 300), ("rec_name", "收件人", 240),
          ("rec_unit", "收件单位", 420), ("rec_country", "收件国家", 240), ("rec_province", "收件省份", 240),
          ("rec_city", "收件城市", 240), ("rec_town", "收件县区", 240), ("rec_address", "收件详细地址", 600),
          ("rec_phone", "收件人电话", 320), ("rec_tel", "收件人手机", 320), ("rec_zipcode", "收件人邮编", 280),
          ("goods", "物品", 420), ("packs", "件数", 160), ("weight", "重量", 160), ("volume", "体积", 160),
          ("send_name", "发件人", 240), ("send_unit", "发件单位", 420), ("send_country", "发件国家", 240),
          ("send_province", "发件省份", 240), ("send_city", "发件城市", 240), ("send_town", "发件县区", 240),
          ("send_address", "发件地址", 600), ("send_phone", "发件人电话", 320), ("send_tel", "发件人手机", 320),
          ("send_zipcode", "发件人邮编", 280), ("send_time", "发件日期", 480), ("issign", "是否签收", 240),
          ("sign_time", "签收时间", 480), ("fee", "金额", 200), ("rem", "备注", 500)]


def browse():
    out = ["release 1;", "rizazarori(units=0 processing=0 color=1073741824)", 'header(height=80 color="536870912")',
           'detail(height=76 color="536870912")', 'summary(height=80 color="536870912")',
           'footer(height=0 color="536870912")']
    cols = [("checkit", "long")] + [(n.lower(), k) for n, k in COLUMNS]
    lines = []
    for name, kind in cols:
        db = "checkit" if name == "checkit" else "T_Bill_Exp." + dict((n.lower(), n) for n, _ in COLUMNS)[name]
        lines.append(("table(column=(" if not lines else " column=(") + 'type=%s name=%s dbname="%s"%s)'
                     % (kind, name, db, " key=yes" if name == "iid" else ""))
    out += lines
    names = ", ".join(n for n, _ in COLUMNS)
    # The list narrows it by the period it shows.
    out.append(' retrieve="SELECT 0 AS CheckIT, %s FROM T_Bill_Exp ORDER BY NDate, IID")' % names)
    ids = {name: i + 1 for i, (name, _) in enumerate(cols)}
    out.append('text(name=checkit_t band=header alignment="2" text="" border="6" color="33554432" x="9" y="4" '
               'height="72" width="90" %s background.mode="1" background.color="553648127")' % GRID_FONT)
    out.append('column(name=checkit band=detail id=1 alignment="2" tabsequence=10 border="0" color="33554432" x="9" '
               'y="4" height="64" width="90" checkbox.on="1" checkbox.off="0" %s %s)' % (GRID_FONT, TRANSPARENT))
    x = 103
    for name, caption, w in BROWSE:
        fmt = ' format="yyyy-mm-dd hh:mm:ss"' if name == "ndate" else ""
        # Shown in the interface language, drawn through f_lang.
        out.append('text(name=%s_t band=header alignment="2" text="%s~tf_Lang(\'%s\')" border="6" color="33554432" '
                   'x="%d" y="4" height="72" width="%d" %s background.mode="1" background.color="553648127")'
                   % (name, caption, caption, x, w, GRID_FONT))
        out.append('column(name=%s band=detail id=%d alignment="0" tabsequence=0 border="0" color="33554432" '
                   'x="%d" y="4" height="64" width="%d"%s %s %s)' % (name, ids[name], x, w, fmt, GRID_FONT,
                                                                    TRANSPARENT))
        x += w + 4
    out.append('compute(name=compute_1 band=summary alignment="2" expression="count(ndate for all)" format="#####" '
               'border="0" color="33554432" x="103" y="4" height="64" width="480" %s %s)' % (GRID_FONT, TRANSPARENT))
    return "\r\n".join(out) + "\r\n"


def main():
    drawn = []
    for name, spec in FORMS.items():
        text, bx = form(name, spec)
        with open(os.path.join(OUT, name + ".dwo"), "w", encoding="utf-8", newline="") as f:
            f.write(text)
        picture, width, height, title = spec[:4]
        drawn.append("form|%s|%d|%d|%s" % (picture, width, height, title))
        drawn += ["box|%s|%d|%d|%d|%d|%s" % b for b in bx]
    with open(os.path.join(OUT, "dw_bill_exp_list.dwo"), "w", encoding="utf-8", newline="") as f:
        f.write(template_list())
    with open(os.path.join(OUT, "dw_bill_exp_brow.dwo"), "w", encoding="utf-8", newline="") as f:
        f.write(browse())
    with open(os.path.join(HERE, "boxes.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(drawn) + "\n")


if __name__ == "__main__":
    main()
