-- Caption translations of the operation log (title, toolbar, column
-- headings) and of the upgrade entry. "在线升级" is in 080_lang.sql.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (2000, '日志查询', '日誌查詢', 'Operation Log'),
  (2001, '清除日志', '清除日誌', 'Delete Entry'),
  (2002, '首条', '首條', 'First'),
  (2003, '上条', '上條', 'Previous'),
  (2004, '下条', '下條', 'Next'),
  (2005, '末条', '末條', 'Last'),
  (2006, '打印', '打印', 'Print'),
  (2007, '退出', '退出', 'Exit'),
  (2008, '时间', '時間', 'Time'),
  (2009, '操作员', '操作員', 'Operator'),
  (2010, '日志', '日誌', 'Log'),
  (2011, '开始升级', '開始升級', 'Start Upgrade'),
  (2012, '当前安装的版本：%1', '當前安裝的版本：%1', 'Installed version: %1');
