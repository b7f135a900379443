#!/usr/bin/env python3
"""Writes db/demo/025_delivery_notes.sql: the demo firm's delivery notes of
January to March 2026, as the delivery-note editor saves them.

Sixty notes over the ten customers and the three salesmen, several on some
days, priced at each customer's member level, with the lines' weights; one
return line (a negative quantity), one gift line (price 0) and one voided
note (fully paid, so that no balance counts it). Each note carries the
arrears chain the editor writes: the customer's balance before it (notes and
receipts in time order), that balance plus its own arrears, and Sales, the
customer's note total up to it. Stock is taken from what the purchases,
transfers and counts of the other demo files bring, never below zero.
Deterministic; run from the project folder:

    python3 db/demo/gen/make_delivery_notes.py
"""

import glob
import os
import random
import sqlite3
from decimal import Decimal, ROUND_HALF_UP

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "demo", "025_delivery_notes.sql")
CENT = Decimal("0.01")

# The seven notes the demo started with, as they were entered.
FIRST = [
    ("2026-01-18 09:15:20", "100001", "李晓红", "00020006", [("0001", 48), ("0003", 30), ("0008", 30), ("0009", 12)], 0, 0, "总仓", "已签回", "已审核", "1"),
    ("2026-01-20 10:42:05", "100002", "王建国", "00020001", [("0014", 10), ("0015", 8), ("0016", 24), ("0019", 20), ("0021", 12)], 5, 800, "总仓", "已签回", "已审核", "1"),
    ("2026-01-22 14:08:37", "100003", "李晓红", "00020006", [("0002", 12), ("0004", 24), ("0010", 20), ("0012", 24)], 0, 0, "总仓", "已签回", "已审核", "1"),
    ("2026-02-03 08:55:10", "100001", "李晓红", "00020002", [("0005", 48), ("0007", 48), ("0011", 10), ("0023", 32)], 0, 300, "总仓", "已签回", "已审核", "1"),
    ("2026-02-12 11:30:45", "100006", "陈志强", "00020005", [("0014", 20), ("0018", 40), ("0020", 40), ("0022", 16), ("0026", 12)], 12, 1000, "总仓", "未签回", "已审核", None),
    ("2026-02-26 16:20:00", "100004", "王建国", "00020001", [("0001", 24), ("0008", 20), ("0013", 20), ("0025", 12), ("0027", 24)], 0, "all", "门市部", "未发货", "未审核", None),
    ("2026-03-02 09:05:33", "100002", "王建国", "00020006", [("0028", 20), ("0029", 10), ("0030", 100), ("0024", 40)], 0, 0, "总仓", "未发货", "未审核", None),
]
PAY = {"00020001": "现金", "00020002": "刷卡", "00020005": "银行转账", "00020006": "月结"}


def money(d):
    return d.quantize(CENT, rounding=ROUND_HALF_UP)


def load():
    db = sqlite3.connect(":memory:")
    db.row_factory = sqlite3.Row
    db.executescript(open(os.path.join(ROOT, "schema.sql"), encoding="utf-8").read())
    files = sorted(glob.glob(os.path.join(ROOT, "seed", "*.sql")))
    files += [os.path.join(ROOT, "demo", n) for n in
              ("010_masterdata.sql", "015_categories.sql", "020_documents.sql", "035_stock.sql", "040_products.sql",
               "050_receipts.sql")]
    for f in files:
        db.executescript(open(f, encoding="utf-8").read())
    return db


def stock(db):
    rows = db.execute("""
        SELECT Ck, PID, SUM(Qty) FROM (
          SELECT Ck, ProductID AS PID, Amount AS Qty FROM T_BillInDetail WHERE COALESCE(Ph, '') = ''
          UNION ALL SELECT Ck, ProductID, Amount FROM T_BillSyDetail WHERE COALESCE(Ph, '') = ''
          UNION ALL SELECT Ck, ProductID, Amount FROM T_BillPdDetail WHERE COALESCE(Ph, '') = ''
          UNION ALL SELECT Drck, ProductID, Amount FROM T_BillDbDetail WHERE COALESCE(Ph, '') = ''
          UNION ALL SELECT Ck, ProductID, -Amount FROM T_BillDbDetail WHERE COALESCE(Ph, '') = '')
        GROUP BY Ck, PID""").fetchall()
    return {(r[0], r[1]): Decimal(str(r[2])) for r in rows}


def q(v):
    if v is None:
        return "NULL"
    if isinstance(v, (int, Decimal)):
        return str(v)
    return "'" + str(v).replace("'", "''") + "'"


def main():
    db = load()
    customers = {r["CustID"]: r for r in db.execute("SELECT * FROM T_Customer")}
    products = {r["ProductID"]: r for r in db.execute("SELECT * FROM T_Product WHERE COALESCE(Ys, '') = ''")}
    receipts = [(r["NDate"], r["CustID"], Decimal(str(r["PayMoney"])))
                for r in db.execute("SELECT NDate, CustID, PayMoney FROM T_BillOutPay")]
    left = stock(db)
    rng = random.Random(2026)

    # The notes: the first seven, then fifty-three more, in time order.
    notes = [dict(ndate=n[0], cust=n[1], man=n[2], pay=n[3], lines=n[4], zk=Decimal(n[5]), paid=n[6], ck=n[7],
                  status=n[8], check=n[9], printed=n[10]) for n in FIRST]
    for n in notes:
        for pid, amount in n["lines"]:
            left[(n["ck"], pid)] -= amount
    days = []
    day = 5
    while len(days) < 53:
        month, d = (1, day) if day <= 31 else ((2, day - 31) if day <= 59 else (3, day - 59))
        if month == 3 and d > 31:
            break
        days.append("2026-%02d-%02d" % (month, d))
        if rng.random() < 0.3:
            days.append("2026-%02d-%02d" % (month, d))  # a second note that day
        day += rng.choice((1, 2, 2))
    days = days[:53]
    men = ["王建国", "李晓红", "陈志强"]
    ids = sorted(customers)
    for i, d in enumerate(days):
        ndate = "%s %02d:%02d:%02d" % (d, 8 + i % 9, (i * 17) % 60, (i * 31) % 60)
        cust = ids[(i * 7 + 3) % len(ids)]
        ck = "门市部" if i % 6 == 5 else "总仓"
        pool = sorted(p for p in products if left.get((ck, p), 0) > 12)
        if len(pool) < 3:
            ck = "总仓"
            pool = sorted(p for p in products if left.get((ck, p), 0) > 12)
        picks = rng.sample(pool, min(len(pool), rng.randint(2, 5)))
        lines = []
        for p in picks:
            have = left[(ck, p)]
            amount = min(int(have * Decimal("0.12")), rng.choice((6, 10, 12, 20, 24)))
            if amount > 0:
                lines.append((p, amount))
                left[(ck, p)] -= amount
        pay = rng.choice(("00020001", "00020006", "00020006", "00020005", "00020002"))
        paid = "all" if pay == "00020001" else (0 if pay == "00020006" else rng.choice((0, 100, 200, 500)))
        # Notes of the first seven weeks came back signed, approved and printed.
        done = d < "2026-02-20"
        notes.append(dict(ndate=ndate, cust=cust, man=men[i % 3], pay=pay, lines=lines, zk=Decimal(0), paid=paid,
                          ck=ck, status="已签回" if done else "未发货", check="已审核" if done else "未审核",
                          printed="1" if done else None))
    notes.sort(key=lambda n: n["ndate"])
    # One return, one gift, one void (paid in full).
    notes[20]["ret"] = True
    notes[31]["gift"] = True
    notes[44]["void"] = True
    notes[44]["paid"] = "all"

    heads, details = [], []
    serial = {}
    balance, sales = {}, {}
    line_iid = 0
    events = sorted([(n["ndate"], "note", k) for k, n in enumerate(notes)] +
                    [(r[0], "receipt", k) for k, r in enumerate(receipts)])
    for when, kind, k in events:
        if kind == "receipt":
            _, cust, paid = receipts[k]
            balance[cust] = balance.get(cust, Decimal(0)) - paid
            continue
        n = notes[k]
        c = customers[n["cust"]]
        level = {"普通会员": "Price2", "中级会员": "Price3", "高级会员": "Price4", "特级会员": "Price5"}.get(c["CustLevel"], "Price")
        date = n["ndate"][:10]
        serial[date] = serial.get(date, 0) + 1
        no = date.replace("-", "") + "%04d" % serial[date]
        rows = []
        for j, (pid, amount) in enumerate(n["lines"]):
            p = products[pid]
            price = Decimal(str(p[level]))
            amount = Decimal(amount)
            if n.get("ret") and j == len(n["lines"]) - 1:
                amount = -Decimal(2)
            if n.get("gift") and j == len(n["lines"]) - 1:
                price = Decimal(0)
            inprice = Decimal(str(p["InPrice"]))
            bill = money(amount * price)
            cost = money(amount * inprice)
            zl = Decimal(str(p["Zl"])) if p["Zl"] is not None else None
            rows.append((pid, p, amount, price, inprice, cost, bill, zl))
        bill_money = sum((r[6] for r in rows), Decimal(0))
        num = sum((r[2] for r in rows), Decimal(0))
        ys = bill_money - n["zk"]
        paid = ys if n["paid"] == "all" else min(Decimal(n["paid"]), ys)
        qk = ys - paid
        pre = balance.get(n["cust"], Decimal(0))
        balance[n["cust"]] = pre + qk
        sales[n["cust"]] = sales.get(n["cust"], Decimal(0)) + bill_money
        iid = len(heads) + 1
        # The editor's head has no vehicle field: CarID is written empty. No
        # note was made from an order: OrderNO is empty too.
        y, m = int(date[:4]), int(date[5:7])
        heads.append([iid, no, no, y, m, (m - 1) // 3 + 1, n["ndate"], date + " 00:00:00", date + " 00:00:00",
                      n["cust"], c["CustName"], c["Address"], n["man"], n["man"],
                      "", n["pay"], PAY[n["pay"]], c["LinkMan"], "", c["Tel"],
                      num, bill_money, ys, Decimal(0), n["zk"], Decimal(0), paid, qk, sales[n["cust"]], pre,
                      pre + qk, n["ck"], "admin", n["status"], n["check"],
                      "已收款" if qk == 0 else "未收款", n["printed"], "admin" if n["check"] == "已审核" else None,
                      1 if n.get("void") else 0, 0,
                      "顺丰" if iid % 2 else "德邦", ""] + [""] * 14)
        for (pid, p, amount, price, inprice, cost, bill, zl) in rows:
            line_iid += 1
            details.append([line_iid, no, n["ndate"], n["cust"], c["CustName"], n["man"], pid, p["ProductName"],
                            p["ProductType"], p["GG"], p["Unit"], amount, price, inprice, cost, bill, bill - cost, "",
                            zl, None if zl is None else (zl * amount).normalize(), n["ck"],
                            1 if n.get("void") else 0, 0])
    for key, v in left.items():
        assert v >= 0, key

    head_cols = ("IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, CustID, CustName, Address, "
                 "SalesmanID, SalesmanName, CarID, PayType, PayTypeName, LinkMan, OrderNO, Tel, BillNum, BillMoney, "
                 "YsMoney, Zk, ZkMoney, YfMoney, PayMoney, QkMoney, Sales, PreArrears, SumArrears, Ck, RcdMan, "
                 "BillStatus, IsCheck, IsSk, IsPrint, CheckMan, IsCancel, IsPos, Rem1, Rem, "
                 + ", ".join("Rem%d" % i for i in range(2, 16)))
    line_cols = ("IID, BillNO, NDate, CustID, CustName, SalesmanID, ProductID, ProductName, ProductType, GG, Unit, "
                 "Amount, Price, InPrice, InMoney, BillMoney, Lr, Ph, Zl, Zzl, Ck, IsCancel, BackAmount")
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("-- Written by db/demo/gen/make_delivery_notes.py: the demo's delivery notes of\n"
                "-- January to March 2026 as the editor saves them, with the arrears chain\n"
                "-- (PreArrears, SumArrears) and Sales; statuses as the list's commands left them.\n\n")
        f.write("INSERT INTO T_Bill (%s) VALUES\n" % head_cols)
        f.write(",\n".join("  (" + ", ".join(q(v) for v in h) + ")" for h in heads) + ";\n\n")
        f.write("INSERT INTO T_BillDetail (%s) VALUES\n" % line_cols)
        f.write(",\n".join("  (" + ", ".join(q(v) for v in d) + ")" for d in details) + ";\n")


if __name__ == "__main__":
    main()
