-- Texts of the report windows and their layouts that other windows do not
-- already carry.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (27000, '报表', '報表', 'Report'),
  (27001, '日期：', '日期：', 'Date:'),
  (27002, '商品:', '商品:', 'Product:'),
  (27003, '单位：元', '單位：元', 'Unit: yuan'),
  (27004, '销售额', '銷售額', 'Sales'),
  (27005, '成本', '成本', 'Cost'),
  (27006, '利润', '利潤', 'Profit'),
  (27007, '季度', '季度', 'Quarter'),
  (27008, '年度', '年度', 'Year'),
  (27009, '月份', '月份', 'Month'),
  (27010, '客户', '客戶', 'Customer'),
  (27011, '商品', '商品', 'Product');
