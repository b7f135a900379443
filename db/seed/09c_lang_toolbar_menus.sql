-- Caption translations of the toolbar menus of the orders, invoices and the
-- other windows their menus were built for, where no other window's rows
-- give them.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (27000, '开票', '開票', 'Invoice'),
  (27001, '完成', '完成', 'Complete'),
  (27002, '打印繁体', '打印繁體', 'Print Traditional');
