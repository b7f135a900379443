-- Caption translations of the purchase list and the supplier payment. The
-- payment's save messages are shown as they stand and have no rows.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (40100, '进货管理', '進貨管理', 'Purchases'),
  (40101, '仓库', '倉庫', 'Store'),
  (40102, '付款状态', '付款狀態', 'Payment'),
  (40103, '付款管理', '付款管理', 'Supplier Payment'),
  (40104, '欠款总额：', '欠款總額：', 'Total owed:'),
  (40105, '付款日期：', '付款日期：', 'Paid on:'),
  (40106, '付款方式：', '付款方式：', 'Paid by:'),
  (40107, '付款金额：', '付款金額：', 'Amount:'),
  (40108, '备注：', '備註：', 'Remark:');
