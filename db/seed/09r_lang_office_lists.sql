-- Translations of the chain's office's desk group of the shops' lists and
-- of their shop box.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (69880, '门店查询', '門店查詢', 'Shop Lists'),
  (69881, '销售单据查询', '銷售單據查詢', 'Sales Records'),
  (69882, '结账记录查询', '結賬記錄查詢', 'Handover Records'),
  (69883, '门店：', '門店：', 'Shop:');
