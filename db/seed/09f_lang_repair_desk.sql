-- Caption translations of the repair desk's sales-history lookup and repair
-- statistics.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (71000, '商品查找', '商品查找', 'Find a sale'),
  (71001, '商品查找：', '商品查找：', 'Find:'),
  (71002, '维修统计', '維修統計', 'Repair statistics'),
  (71003, '送修人：', '送修人：', 'Sender:'),
  (71004, '维修员：', '維修員：', 'Repairer:'),
  (71005, '维修项目：', '維修項目：', 'Item:'),
  (71006, '查询', '查詢', 'Query'),
  (71007, '确定', '確定', 'OK'),
  (71008, '取消', '取消', 'Cancel');
