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

-- The loss and overflow documents and the stocktakings.
INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (93101, '损溢管理', '損溢管理', 'Losses and overflows'),
  (93102, '损益管理', '損益管理', 'Loss or overflow'),
  (93103, '损益类型：', '損益類型：', 'Type:'),
  (93104, '报损日期：', '報損日期：', 'Date:'),
  (93105, '损益类型', '損益類型', 'Type'),
  (93106, '盘点管理', '盤點管理', 'Stocktaking'),
  (93107, '盘点仓库：', '盤點倉庫：', 'Store counted:'),
  (93108, '盘点日期：', '盤點日期：', 'Count date:'),
  (93109, '盘点日期', '盤點日期', 'Count date'),
  (93110, '账面数量', '賬面數量', 'Book qty'),
  (93111, '盘点数量', '盤點數量', 'Counted qty'),
  (93112, '盈亏数量', '盈虧數量', 'Difference'),
  (93113, '已打印', '已打印', 'Printed'),
  (93114, '未打印', '未打印', 'Not printed');
