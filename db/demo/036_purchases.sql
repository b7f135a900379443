-- March purchases, written as the purchase editor saves them: goods in
-- batches with origin and dates (a custom head and line field filled), and
-- a return of one batch to its supplier. Stock and supplier totals follow
-- from 090_totals.sql.

INSERT INTO T_BillIn (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, SuppID, SuppName, Address, SalesmanID, SalesmanName, CarID, PayType, PayTypeName, LinkMan, Tel, BillNum, BillMoney, YfMoney, PayMoney, YhMoney, QkMoney, Ck, InBillNO, RcdMan, Rem, Rem1, Rem2, Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, Rem11, Rem12, Rem13, Rem14, Rem15, IsSk) VALUES
  (102, '2026030001', 'JH2026030001', 2026, 3, 1, '2026-03-04 10:20:00', '2026-03-04 00:00:00', '2026-03-04 00:00:00', 'G002', '宁波海惠食品有限公司', '宁波市鄞州区样板路22号', '王建国', '王建国', '', '00020006', '月结', '钱海燕', '13900000202', 80, 1465, 1460, 1000, 5, 460, '产品库', 'XS202603001', 'admin', '', '冷链到货', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '未付款'),
  (103, '2026030002', 'JH2026030002', 2026, 3, 1, '2026-03-10 15:30:00', '2026-03-10 00:00:00', '2026-03-10 00:00:00', 'G001', '杭州清泉饮品有限公司', '杭州市余杭区仓前街道示范路1号', '王建国', '王建国', '', '00020001', '现金', '赵立新', '13900000201', -20, -16, -16, -16, 0, 0, '产品库', '', 'admin', '包装破损退回', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '已付款');

INSERT INTO T_BillInDetail (IID, BillNO, NDate, SuppID, SuppName, SalesmanID, ProductID, ProductName, ProductType, GG, Unit, Amount, Price, InPrice, InMoney, BillMoney, Ph, Ck, CD, Scrq, Bzq, Dqsj, Rem1) VALUES
  (104, '2026030001', '2026-03-04 10:20:00', 'G002', '宁波海惠食品有限公司', '王建国', '0010', '牛肉干', '休闲食品', '100g', '袋', 50, 12.5, 12.5, 625, 625, 'B2603A', '产品库', '内蒙古', '2026-02-20 00:00:00', '9个月', '2026-11-20 00:00:00', '冷藏'),
  (105, '2026030001', '2026-03-04 10:20:00', 'G002', '宁波海惠食品有限公司', '王建国', '0011', '什锦坚果', '休闲食品', '500g', '袋', 30, 28, 28, 840, 840, 'B2603B', '产品库', '新疆', '2026-02-25 00:00:00', '12个月', '2027-02-25 00:00:00', '常温'),
  (106, '2026030002', '2026-03-10 15:30:00', 'G001', '杭州清泉饮品有限公司', '王建国', '0001', '矿泉水', '饮料', '550ml', '瓶', -20, 0.8, 0.8, -16, -16, 'B2602A', '产品库', '杭州', '2026-01-20 00:00:00', '12个月', '2027-01-20 00:00:00', NULL);
