-- Stock movements beside the delivery notes, transfers and first purchases:
-- a purchase into a third store (产品库) in batches with production and
-- expiry dates, a loss and an overflow, a stocktaking with a surplus and a
-- shortage; and the stock limits the stock query colours against. The stock
-- rows and the supplier totals follow from 090_totals.sql, as for every
-- other document.

INSERT INTO T_BillIn (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, SuppID, SuppName, Address, SalesmanID, SalesmanName, CarID, PayType, PayTypeName, LinkMan, Tel, BillNum, BillMoney, YfMoney, PayMoney, YhMoney, QkMoney, Ck, InBillNO, RcdMan, Rem, Rem1, Rem2, Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, Rem11, Rem12, Rem13, Rem14, Rem15, IsSk, IsPrint) VALUES
  (101, '2026020001', 'JH2026020001', 2026, 2, 1, '2026-02-03 09:10:00', '2026-02-03 00:00:00', '2026-02-03 00:00:00', 'G001', '杭州清泉饮品有限公司', '杭州市余杭区仓前街道示范路1号', '王建国', '王建国', '', '00020001', '现金', '赵立新', '13900000201', 300, 408, 408, 408, 0, 0, '产品库', '', 'admin', '分批入库', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '已付款', '0');

INSERT INTO T_BillInDetail (IID, BillNO, NDate, SuppID, SuppName, SalesmanID, ProductID, ProductName, ProductType, GG, Unit, Amount, Price, InPrice, InMoney, BillMoney, Ph, Ck, CD, Scrq, Bzq, Dqsj) VALUES
  (101, '2026020001', '2026-02-03 09:10:00', 'G001', '杭州清泉饮品有限公司', '王建国', '0001', '矿泉水', '饮料', '550ml', '瓶', 120, 0.8, 0.8, 96, 96, 'B2602A', '产品库', '杭州', '2026-01-20 00:00:00', '12个月', '2027-01-20 00:00:00'),
  (102, '2026020001', '2026-02-03 09:10:00', 'G001', '杭州清泉饮品有限公司', '王建国', '0001', '矿泉水', '饮料', '550ml', '瓶', 120, 0.8, 0.8, 96, 96, 'B2602B', '产品库', '杭州', '2026-02-01 00:00:00', '12个月', '2027-02-01 00:00:00'),
  (103, '2026020001', '2026-02-03 09:10:00', 'G001', '杭州清泉饮品有限公司', '王建国', '0006', '椰子汁', '饮料', '1L', '瓶', 60, 3.6, 3.6, 216, 216, 'B2602C', '产品库', '海南', '2025-12-15 00:00:00', '6个月', '2026-06-15 00:00:00');

INSERT INTO T_BillSy (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, SalesmanID, SalesmanName, Rem, BillNum, BillMoney, Ck, Sylx, RcdMan) VALUES
  (1, '2026020001', 'BS2026020001', 2026, 2, 1, '2026-02-10 16:00:00', '2026-02-10 00:00:00', '2026-02-10 00:00:00', '李晓红', '李晓红', '破损', -3, -2.4, '总仓', '报损', 'admin'),
  (2, '2026020002', 'BS2026020002', 2026, 2, 1, '2026-02-11 16:00:00', '2026-02-11 00:00:00', '2026-02-11 00:00:00', '李晓红', '李晓红', '盘盈', 2, 3.8, '门市部', '报溢', 'admin');

INSERT INTO T_BillSyDetail (IID, BillNO, NDate, Ck, Drck, SalesmanID, ProductID, ProductName, GG, Unit, Ph, Amount, Price, InPrice, InMoney, BillMoney) VALUES
  (1, '2026020001', '2026-02-10 16:00:00', '总仓', '报损', '李晓红', '0001', '矿泉水', '550ml', '瓶', '', -3, 0.8, 0.8, -2.4, -2.4),
  (2, '2026020002', '2026-02-11 16:00:00', '门市部', '报溢', '李晓红', '0003', '绿茶饮料', '500ml', '瓶', '', 2, 1.9, 1.9, 3.8, 3.8);

INSERT INTO T_BillPd (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, SalesmanID, SalesmanName, Rem, BillNum, BillMoney, Ck, RcdMan) VALUES
  (1, '2026020001', 'PD2026020001', 2026, 2, 1, '2026-02-28 18:00:00', '2026-02-28 00:00:00', '2026-02-28 00:00:00', '李晓红', '李晓红', '月末盘点', 3, -3.2, '产品库', 'admin');

INSERT INTO T_BillPdDetail (IID, BillNO, NDate, Ck, SalesmanID, ProductID, ProductName, GG, Unit, Ph, AccAmount, PdAmount, Amount, Price, InPrice, InMoney, BillMoney) VALUES
  (1, '2026020001', '2026-02-28 18:00:00', '产品库', '李晓红', '0001', '矿泉水', '550ml', '瓶', 'B2602A', 120, 125, 5, 0.8, 0.8, 4, 4),
  (2, '2026020001', '2026-02-28 18:00:00', '产品库', '李晓红', '0006', '椰子汁', '1L', '瓶', 'B2602C', 60, 58, -2, 3.6, 3.6, -7.2, -7.2);

-- Two more transfers, written as the transfer save writes them: a second
-- restocking of 门市部 and a return to 总仓.
INSERT INTO T_BillDb (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, Address, SalesmanID, SalesmanName, LinkMan, Tel, Rem, BillNum, BillMoney, Ck, Drck, RcdMan) VALUES
  (2, '2026020001', 'DB2026020001', 2026, 2, 1, '2026-02-16 09:30:00', '2026-02-16 09:30:00', '2026-02-16 00:00:00', '', '李晓红', '李晓红', '', '', '门市部补货', 44, 677.6, '总仓', '门市部', 'admin'),
  (3, '2026030001', 'DB2026030001', 2026, 3, 1, '2026-03-05 14:10:00', '2026-03-05 14:10:00', '2026-03-05 00:00:00', '', '王建国', '王建国', '', '', '退回总仓', 6, 76.8, '门市部', '总仓', 'admin');

INSERT INTO T_BillDbDetail (IID, BillNO, NDate, Ck, Drck, SalesmanID, ProductID, ProductName, GG, Unit, Ph, Amount, Price, InPrice, InMoney, BillMoney, Rem) VALUES
  (42, '2026020001', '2026-02-16 09:30:00', '总仓', '门市部', '李晓红', '0004', '橙汁', '1L', '瓶', '', 24, 9.9, 5.2, 124.8, 237.6, NULL),
  (43, '2026020001', '2026-02-16 09:30:00', '总仓', '门市部', '李晓红', '0010', '牛肉干', '100g', '袋', '', 20, 22, 12.5, 250, 440, NULL),
  (44, '2026030001', '2026-03-05 14:10:00', '门市部', '总仓', '王建国', '0009', '苏打饼干', '400g', '盒', '', 6, 12.8, 6.8, 40.8, 76.8, NULL);

-- A loss and a stocktaking of the demo month, written as their saves write
-- them: a loss's lines take stock away, a count books its differences.
INSERT INTO T_BillSy (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, Address, SalesmanID, SalesmanName, LinkMan, Tel, Rem, BillNum, BillMoney, Ck, Sylx, RcdMan) VALUES
  (3, '2026030001', 'BS2026030001', 2026, 3, 1, '2026-03-09 17:20:00', '2026-03-09 17:20:00', '2026-03-09 00:00:00', '', '王建国', '王建国', '', '', '运输破损', -2, -19.8, '总仓', '报损', 'admin');

INSERT INTO T_BillSyDetail (IID, BillNO, NDate, Ck, Drck, SalesmanID, ProductID, ProductName, GG, Unit, Ph, Amount, Price, InPrice, InMoney, BillMoney) VALUES
  (3, '2026030001', '2026-03-09 17:20:00', '总仓', '报损', '王建国', '0004', '橙汁', '1L', '瓶', '', -2, 9.9, 5.2, -10.4, -19.8);

INSERT INTO T_BillPd (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, Address, SalesmanID, SalesmanName, LinkMan, Tel, Rem, BillNum, BillMoney, Ck, RcdMan) VALUES
  (3, '2026030001', 'PD2026030001', 2026, 3, 1, '2026-03-10 18:30:00', '2026-03-10 18:30:00', '2026-03-10 00:00:00', '', '李晓红', '李晓红', '', '', '门市部盘点', -1, -12.8, '门市部', 'admin');

INSERT INTO T_BillPdDetail (IID, BillNO, NDate, Ck, SalesmanID, ProductID, ProductName, GG, Unit, Ph, AccAmount, PdAmount, Amount, Price, InPrice, InMoney, BillMoney, Rem) VALUES
  (6, '2026030001', '2026-03-10 18:30:00', '门市部', '李晓红', '0009', '苏打饼干', '400g', '盒', '', 6, 5, -1, 12.8, 6.8, -6.8, -12.8, ''),
  (7, '2026030001', '2026-03-10 18:30:00', '门市部', '李晓红', '0010', '牛肉干', '100g', '袋', '', 20, 20, 0, 22, 12.5, 0, 0, '');

-- Stock limits that the stock query colours against.
UPDATE T_Product SET MinNum = 200, MaxNum = 0 WHERE ProductID = '0001';
UPDATE T_Product SET MinNum = 0, MaxNum = 100 WHERE ProductID = '0003';
