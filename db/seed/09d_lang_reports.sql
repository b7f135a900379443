-- Texts of the report windows and their layouts that other windows do not
-- already carry.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (27100, '报表', '報表', 'Report'),
  (27101, '日期：', '日期：', 'Date:'),
  (27102, '商品:', '商品:', 'Product:'),
  (27103, '单位：元', '單位：元', 'Unit: yuan'),
  (27104, '销售额', '銷售額', 'Sales'),
  (27105, '成本', '成本', 'Cost'),
  (27106, '利润', '利潤', 'Profit'),
  (27107, '季度', '季度', 'Quarter'),
  (27108, '年度', '年度', 'Year'),
  (27109, '月份', '月份', 'Month'),
  (27110, '客户', '客戶', 'Customer'),
  (27111, '商品', '商品', 'Product');
