-- Print templates a new installation needs: 1 is the delivery-note template
-- every new template is copied from, 70 to 73 are the statement, order,
-- quotation and purchase-statement templates opened by number and name,
-- then one template of each further kind and the built-in waybills.
-- DwSyntax is left NULL: a template without a layout takes the built-in
-- layout named in BaseDw. Sizes are in cm.

INSERT INTO T_Bill_Style (IID, StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, BillTop, BillLeft, MoveTop, MoveLeft, Row, IsShowSort, BillType, IsDefault, Rem, Maker, MakeDate) VALUES
  (1, 'dw_print_001', '送货单', 'dw_print_001', NULL, '24.1', '14', '0.5', '0.5', '0', '0', '8', 1, '1', '1', '新模板都由此模板复制', 'admin', '2026-01-01'),
  (2, 'dw_bill_in_print', '入库单', 'dw_bill_in_print', NULL, '24.1', '14', '0.5', '0.5', '0', '0', '8', 1, '4', '1', '进货单打印', 'admin', '2026-01-01'),
  (3, 'dw_wlz_sj', '收款收据', 'dw_wlz_sj', NULL, '24.1', '14', '0.5', '0.5', '0', '0', '1', 0, '10', '1', '客户收款打印', 'admin', '2026-01-01'),
  (4, 'dw_zp_001', '工商银行支票', 'dw_zp_001', NULL, '22.9', '8.9', '0', '0', '0', '0', '1', 0, '3', '1', '支票套打', 'admin', '2026-01-01'),
  (5, 'dw_pos_lable', '商品标签', 'dw_pos_lable', NULL, '4', '3', '0', '0', '0', '0', '1', 0, '11', '1', '条码标签', 'admin', '2026-01-01'),
  (6, 'dw_exp_01', '申通快递', 'dw_exp_01', NULL, '23', '12.7', '0', '0', '0', '0', '1', 0, '2', '1', '底图 KdImg/stkd.jpg', 'admin', '2026-01-01'),
  (7, 'dw_exp_02', '顺丰速运', 'dw_exp_02', NULL, '23', '12.7', '0', '0', '0', '0', '1', 0, '2', NULL, '底图 KdImg/sfkd.jpg', 'admin', '2026-01-01'),
  (8, 'dw_exp_03', '速尔快递', 'dw_exp_03', NULL, '23', '12.7', '0', '0', '0', '0', '1', 0, '2', NULL, '底图 KdImg/sekd.jpg', 'admin', '2026-01-01'),
  (9, 'dw_exp_04', '中通速递', 'dw_exp_04', NULL, '23', '12.7', '0', '0', '0', '0', '1', 0, '2', NULL, '底图 KdImg/中通速递.jpg', 'admin', '2026-01-01'),
  (10, 'dw_exp_05', '圆通速递', 'dw_exp_05', NULL, '23', '12.7', '0', '0', '0', '0', '1', 0, '2', NULL, '底图 KdImg/圆通速递.jpg', 'admin', '2026-01-01'),
  (11, 'dw_exp_06', '优速快递', 'dw_exp_06', NULL, '23', '12.7', '0', '0', '0', '0', '1', 0, '2', NULL, '底图 KdImg/优速快递.jpg', 'admin', '2026-01-01'),
  (12, 'dw_exp_07', '龙邦速递', 'dw_exp_07', NULL, '23', '12.7', '0', '0', '0', '0', '1', 0, '2', NULL, '底图 KdImg/龙邦速递.jpg', 'admin', '2026-01-01'),
  (13, 'dw_exp_08', 'EMS快递', 'dw_exp_08', NULL, '23', '12.7', '0', '0', '0', '0', '1', 0, '2', NULL, '底图 KdImg/EMS快递.jpg', 'admin', '2026-01-01'),
  (70, 'dw_rpt_dzd', '对账单', 'dw_rpt_dzd', NULL, '21', '29.7', '0.5', '0.5', '0', '0', '30', 1, '5', '1', '客户对账单', 'admin', '2026-01-01'),
  (71, 'dw_bill_dd_print', '订单', 'dw_bill_dd_print', NULL, '24.1', '14', '0.5', '0.5', '0', '0', '8', 1, '6', '1', '订单打印', 'admin', '2026-01-01'),
  (72, 'dw_bill_bj_print', '报价单', 'dw_bill_bj_print', NULL, '21', '29.7', '0.5', '0.5', '0', '0', '20', 1, '7', '1', '报价单打印', 'admin', '2026-01-01'),
  (73, 'dw_rpt_in_dzd', '采购对账单', 'dw_rpt_in_dzd', NULL, '21', '29.7', '0.5', '0.5', '0', '0', '30', 1, '8', '1', '供应商对账单', 'admin', '2026-01-01');
