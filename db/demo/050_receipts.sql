-- Customer receipts of March, as receipt entry writes them: the customer's
-- name, address and mobile copied, no contact, the cheque and invoice
-- fields empty. The arrears chain of later notes counts them, and so does
-- the totals script after this file.

INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, Address, Tel, LinkMan, SalesmanName, PayTypeName, RcdMan, PayMoney, Rem, PayBillNO, PayBillDate, Bank, InvBillNO, InvMoney) VALUES
  (4, 'SK2026030001', 2026, 3, 1, '2026-03-06 10:20:00', '2026-03-06 10:20:00', '100002', '万家福超市', '滨江区示范路208号', '13700000302', '', '王建国', '银行转账', 'admin', 500, '三月货款', '', NULL, '', '', 0),
  (5, 'SK2026030002', 2026, 3, 1, '2026-03-10 15:05:00', '2026-03-10 15:05:00', '100004', '乐购便利店', '余杭区模拟大道56号', '13700000304', '', '李晓红', '现金', 'admin', 300, '货款', '', NULL, '', '', 0);
