-- Derived totals of the demo firm, rebuilt from its documents by the same
-- rules as the stock and account recalculation of the program, for builds
-- that run the scripts alone. tarvo-dw newdb --demo drops these stock rows
-- and rebuilds stock and totals with the program's own recalculation
-- (f_recalc_all); the stock tests check that both give the same figures.

-- Stock rows: per store, product and batch, purchases + losses/overflows +
-- stocktaking differences + transfers in - transfers out - delivered lines
-- that are not voided. Rows that come to 0 are not kept.
INSERT INTO T_Store (IID, Ck, PID, PName, Spell, GG, Unit, ProductType, TypeCode, TM, Ph, InPrice, Price, PrePrice, Amount)
SELECT ROW_NUMBER() OVER (ORDER BY m.Ck, m.PID, m.Ph), m.Ck, m.PID, p.ProductName, p.Spell, p.GG, p.Unit,
       COALESCE(NULLIF(p.ProductType, ''), '无'), p.TypeCode, p.TM, m.Ph, p.InPrice, p.Price, p.Price, m.Amount
FROM (SELECT Ck, PID, Ph, ROUND(SUM(Qty), 6) AS Amount
      FROM (SELECT Ck, ProductID AS PID, COALESCE(Ph, '') AS Ph, Amount AS Qty FROM T_BillInDetail
            UNION ALL SELECT Ck, ProductID, COALESCE(Ph, ''), Amount FROM T_BillSyDetail
            UNION ALL SELECT Ck, ProductID, COALESCE(Ph, ''), Amount FROM T_BillPdDetail
            UNION ALL SELECT Drck, ProductID, COALESCE(Ph, ''), Amount FROM T_BillDbDetail
            UNION ALL SELECT Ck, ProductID, COALESCE(Ph, ''), -Amount FROM T_BillDbDetail
            UNION ALL SELECT Ck, ProductID, COALESCE(Ph, ''), -Amount FROM T_BillDetail WHERE IsCancel = 0) mv
      GROUP BY Ck, PID, Ph) m
JOIN T_Product p ON p.ProductID = m.PID
WHERE m.Amount <> 0;

-- Customer totals: delivery notes that are not voided, receipts, invoices.
UPDATE T_Customer SET
  SellNum   = (SELECT COUNT(*) FROM T_Bill b WHERE b.CustID = T_Customer.CustID AND b.IsCancel = 0),
  SellMoney = (SELECT ROUND(COALESCE(SUM(b.YsMoney), 0), 2) FROM T_Bill b WHERE b.CustID = T_Customer.CustID AND b.IsCancel = 0),
  PayMoney  = (SELECT ROUND(COALESCE(SUM(b.PayMoney), 0), 2) FROM T_Bill b WHERE b.CustID = T_Customer.CustID AND b.IsCancel = 0)
            + (SELECT ROUND(COALESCE(SUM(r.PayMoney), 0), 2) FROM T_BillOutPay r WHERE r.CustID = T_Customer.CustID),
  FpMoney   = (SELECT ROUND(COALESCE(SUM(f.PayMoney), 0), 2) FROM T_BillOutFp f WHERE f.CustID = T_Customer.CustID);
UPDATE T_Customer SET AccMoney = ROUND(SellMoney - PayMoney, 2);

-- Supplier totals: every purchase and every supplier payment.
UPDATE T_Supplier SET
  SellNum   = (SELECT COUNT(*) FROM T_BillIn b WHERE b.SuppID = T_Supplier.SuppID),
  SellMoney = (SELECT ROUND(COALESCE(SUM(b.YfMoney), 0), 2) FROM T_BillIn b WHERE b.SuppID = T_Supplier.SuppID),
  PayMoney  = (SELECT ROUND(COALESCE(SUM(b.PayMoney), 0), 2) FROM T_BillIn b WHERE b.SuppID = T_Supplier.SuppID)
            + (SELECT ROUND(COALESCE(SUM(p.PayMoney), 0), 2) FROM T_BillInPay p WHERE p.SuppID = T_Supplier.SuppID);
UPDATE T_Supplier SET AccMoney = ROUND(SellMoney - PayMoney, 2);
