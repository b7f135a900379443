-- Caption translations of the main window: its date line, status line,
-- product titles and the message for a module not installed. The menu
-- captions and the exit link are in 080_lang.sql.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (1000, '日期', '日期', 'Date'),
  (1001, '使用单位', '使用單位', 'Licensed to'),
  (1002, '当前用户', '當前用戶', 'User'),
  (1003, '版本', '版本', 'Version'),
  (1004, 'Kelmora送货单管理系统', 'Kelmora送貨單管理系統', 'Kelmora Delivery Notes'),
  (1005, 'Kelmora进销存管理系统', 'Kelmora進銷存管理系統', 'Kelmora Purchase, Sales and Stock'),
  (1006, 'Kelmora通用收据管理系统', 'Kelmora通用收據管理系統', 'Kelmora Receipts'),
  (1007, '该功能暂未提供！', '該功能暫未提供！', 'This function is not available yet.'),
  (1008, '输入的日期不存在！', '輸入的日期不存在！', 'The date typed does not exist.');
