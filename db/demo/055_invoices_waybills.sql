-- Invoices issued in March, as invoice entry writes them (the number typed
-- from the paper invoice, no address, contact or telephone); the totals
-- script after this file sums them into FpMoney. Courier waybills: two
-- notes' waybills as the note save writes them, one made in the waybill
-- window (no note, a template's name, fee and tick filled in).

INSERT INTO T_BillOutFp (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, Address, SalesmanName, LinkMan, Tel, RcdMan, PayMoney, Rem) VALUES
  (1, '00012001', 2026, 3, 1, '2026-03-05 14:10:00', '2026-03-05 14:10:00', '100002', '万家福超市', '', '王建国', '', '', 'admin', 1000, '二月货款发票'),
  (2, '00012002', 2026, 3, 1, '2026-03-09 09:40:00', '2026-03-09 09:40:00', '100003', '惠民副食店', '', '李晓红', '', '', 'admin', 300, '');

INSERT INTO T_Bill_Exp (IID, SendBillID, BillType, BillNO, NDate, Maker, IsPrint, Start, Target, Rec_Code, Rec_Name, Rec_Unit, Rec_Province, Rec_City, Rec_Town, Rec_Address, Rec_Phone, Rec_Tel, Rec_ZipCode, Goods, Packs, Weight, Volume, Send_Name, Send_Unit, Send_Province, Send_City, Send_Town, Send_Address, Send_Phone, Send_Tel, Send_ZipCode, Send_Time, Send_Code, Send_Sign, IsSign, Sign_Time, Rem, AgenFee, AgenFeeCn, fee, check01) VALUES
  (1, 44, '', NULL, '2026-03-02 09:05:33', 'admin', '0', '浙江省杭州市', '浙江省杭州市', '100002', '刘建华', '万家福超市', '浙江省', '杭州市', '滨江区', '滨江区示范路208号', '0571-80000302', '13700000302', '310000', ' A4复印纸 中性笔 笔记本 垃圾袋', '170', '', '', '周文斌', '杭州禾丰商贸有限公司', '浙江省', '杭州市', '拱墅区', '浙江省杭州市拱墅区丰收路18号', '0571-80000000', '13800000000', '310000', '2026-03-02 09:05:33', '', '周文斌', '', '', '', '1207.00', '壹仟贰佰零柒元整', NULL, NULL),
  (2, 45, '', NULL, '2026-03-02 09:29:07', 'admin', '0', '浙江省杭州市', '浙江省杭州市', '100003', '陈桂芳', '惠民副食店', '浙江省', '杭州市', '拱墅区', '拱墅区演示巷3号', '0571-80000303', '13700000303', '310000', ' A4复印纸 可乐型汽水 巧克力威化 花生油', '24', '', '', '周文斌', '杭州禾丰商贸有限公司', '浙江省', '杭州市', '拱墅区', '浙江省杭州市拱墅区丰收路18号', '0571-80000000', '13800000000', '310000', '2026-03-02 09:29:07', '', '周文斌', '', '', '', '364.40', '叁佰陆拾肆元肆角整', NULL, NULL),
  (3, NULL, '顺丰速运', 'SF0000000001', '2026-03-12 16:20:00', 'admin', NULL, '浙江省杭州市', '浙江省杭州市', '100007', '徐静', '百佳便利店', '浙江省', '杭州市', '临平区', '临平区示例街19号', '0571-80000307', '13700000307', '310000', '样品', '1', '0.5kg', '', '周文斌', '杭州禾丰商贸有限公司', '浙江省', '杭州市', '拱墅区', '浙江省杭州市拱墅区丰收路18号', '0571-80000000', '13800000000', '310000', '2026-03-12 16:20:00', '', '', '', '', '', NULL, NULL, '12', '1');
