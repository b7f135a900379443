-- A product in three colours as the product editor saves one: three codes
-- with consecutive keys and one picture for all, their opening stock booked
-- in 产品库 by an automatic stocktaking document. The barcodes keep the demo
-- firm's in-store prefix 20. 090_totals.sql derives the stock rows.
-- The pictures are drawn by business/masterdata/gen/draw_product_pictures.cxx.

INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, PP, Ys, Size, TM, HH, Unit, TypeCode, ProductType, InPrice, Price, Manufacturer, ImageFile, Bzs, Zl, Tcfs, Tcbl, Jffs, Jf, Zk, Rem, Price2, Price3, Price4, Price5, MinNum, MaxNum) VALUES
  (31, '0031', '纯棉毛巾', 'cmmj', '34x76cm', '洁美', '白色', NULL, '2000000000312', '05093000', '条', '0202', '个人护理', 7.5, 12.9, '义乌洁美日化有限公司', '0031.png', 20, 0.1, 0, 0, 1, 1, 1, NULL, 12.3, 11.9, 11.6, 11, 10, 500),
  (32, '0032', '纯棉毛巾', 'cmmj', '34x76cm', '洁美', '蓝色', NULL, '2000000000329', '05093000', '条', '0202', '个人护理', 7.5, 12.9, '义乌洁美日化有限公司', '0031.png', 20, 0.1, 0, 0, 1, 1, 1, NULL, 12.3, 11.9, 11.6, 11, 10, 500),
  (33, '0033', '纯棉毛巾', 'cmmj', '34x76cm', '洁美', '灰色', NULL, '2000000000336', '05093000', '条', '0202', '个人护理', 7.5, 12.9, '义乌洁美日化有限公司', '0031.png', 20, 0.1, 0, 0, 1, 1, 1, NULL, 12.3, 11.9, 11.6, 11, 10, 500);

UPDATE T_Product SET ImageFile = '0001.png' WHERE ProductID = '0001';

INSERT INTO T_BillPd (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, SalesmanName, Rem, BillNum, BillMoney, Ck, RcdMan) VALUES
  (2, '2026010001', 'PD2026010001', 2026, 1, 1, '2026-01-05 09:30:00', '2026-01-05 09:30:00', '2026-01-05 09:30:00', 'admin', '编辑产品信息', 90, 1161, '产品库', 'admin');

INSERT INTO T_BillPdDetail (IID, BillNO, NDate, Ck, SalesmanID, ProductID, ProductName, GG, Unit, Ph, AccAmount, PdAmount, Amount, Price, InPrice, InMoney, BillMoney, Rem) VALUES
  (3, '2026010001', '2026-01-05 09:30:00', '产品库', 'admin', '0031', '纯棉毛巾', '34x76cm', '条', '', 0, 40, 40, 12.9, 7.5, 300, 516, '新增产品信息'),
  (4, '2026010001', '2026-01-05 09:30:00', '产品库', 'admin', '0032', '纯棉毛巾', '34x76cm', '条', '', 0, 30, 30, 12.9, 7.5, 225, 387, '新增产品信息'),
  (5, '2026010001', '2026-01-05 09:30:00', '产品库', 'admin', '0033', '纯棉毛巾', '34x76cm', '条', '', 0, 20, 20, 12.9, 7.5, 150, 258, '新增产品信息');
