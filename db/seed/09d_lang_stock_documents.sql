-- Caption and message translations of the transfer list and editor.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (93001, '调拔管理', '調拔管理', 'Transfers'),
  (93002, '发货仓库：', '發貨倉庫：', 'From store:'),
  (93003, '收货仓库：', '收貨倉庫：', 'To store:'),
  (93004, '调拔日期：', '調拔日期：', 'Transfer date:'),
  (93005, '调出仓库', '調出倉庫', 'From store'),
  (93006, '调入仓库', '調入倉庫', 'To store'),
  (93007, '收货仓库不能为空！', '收貨倉庫不能為空！', 'Choose the receiving store.'),
  (93008, '收货仓库不能与发货仓库相同！', '收貨倉庫不能與發貨倉庫相同！', 'The receiving store must differ from the sending store.');
