-- Caption translations of the repair desk: intake, item picker, progress
-- dialog, the repair list and its toolbar.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (69001, '接件登记', '接件登記', 'Repair Intake'),
  (69002, '维修进度设置', '維修進度設置', 'Repair Progress'),
  (69003, '项目选择', '項目選擇', 'Choose Items'),
  (69004, '首页', '首頁', 'First Page'),
  (69005, '上页', '上頁', 'Previous Page'),
  (69006, '下页', '下頁', 'Next Page'),
  (69007, '末页', '末頁', 'Last Page'),
  (69008, '分店', '分店', 'Branch'),
  (69009, '送修人', '送修人', 'Brought by'),
  (69010, '维修单号', '維修單號', 'Repair No.'),
  (69011, '送厂维修', '送廠維修', 'Factory Repair'),
  (69012, '结账状态', '結賬狀態', 'Settlement'),
  (69013, '串号', '串號', 'Serial No.'),
  (69014, '产品型号', '產品型號', 'Model'),
  (69015, '维修措施', '維修措施', 'Repair Measure'),
  (69016, '送修状态', '送修狀態', 'State on Arrival'),
  (69017, '故障描述', '故障描述', 'Fault'),
  (69018, '门店', '門店', 'Store'),
  (69019, '选择', '選擇', 'Pick'),
  (69020, '项目', '項目', 'Item'),
  (69021, '等待维修', '等待維修', 'Waiting'),
  (69022, '正在维修', '正在維修', 'In Repair'),
  (69023, '送厂返回', '送廠返回', 'Back from Factory'),
  (69024, '维修完成', '維修完成', 'Repaired'),
  (69025, '通知领机', '通知領機', 'Customer Notified'),
  (69026, '已领机', '已領機', 'Collected');

-- The repair list's delete question, naming the orders and what their
-- payments received.
INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (69850, '维修单 %1 已收款 %2 元，删除后收款记录一并删除，确定要删除吗？', '維修單 %1 已收款 %2 元，刪除後收款記錄一併刪除，確定要刪除嗎？', 'Repair order %1 has received %2; its payment records are deleted with it. Delete it?'),
  (69851, '所选维修单 %1 已收款 %2 元，删除后收款记录一并删除，确定要删除吗？', '所選維修單 %1 已收款 %2 元，刪除後收款記錄一併刪除，確定要刪除嗎？', 'The chosen repair orders %1 have received %2; their payment records are deleted with them. Delete them?'),
  (69852, '您确定要删除当前维修单 %1 吗？', '您確定要刪除當前維修單 %1 嗎？', 'Delete repair order %1?'),
  (69853, '您确定要删除所选维修单 %1 吗？', '您確定要刪除所選維修單 %1 嗎？', 'Delete the chosen repair orders %1?');
