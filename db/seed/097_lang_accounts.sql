-- Caption and message translations of receipt entry and the customer and
-- supplier current accounts.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (23000, '收款管理', '收款管理', 'Receipt'),
  (23001, '客户名称：', '客戶名稱：', 'Customer:'),
  (23002, '收款日期：', '收款日期：', 'Received on:'),
  (23003, '收款方式：', '收款方式：', 'Received by:'),
  (23004, '收款金额：', '收款金額：', 'Amount:'),
  (23005, '经办人：', '經辦人：', 'Handled by:'),
  (23006, '支票号码：', '支票號碼：', 'Cheque no.:'),
  (23007, '支票日期：', '支票日期：', 'Cheque date:'),
  (23008, '支票银行：', '支票銀行：', 'Cheque bank:'),
  (23009, '发票号码：', '發票號碼：', 'Invoice no.:'),
  (23010, '发票金额：', '發票金額：', 'Invoice amount:'),
  (23011, '备 注：', '備 註：', 'Remark:'),
  (23012, '您确定所有数据都正确了吗？', '您確定所有數據都正確了嗎？', 'Is everything correct?'),
  (23013, '实付金额不能等于0！', '實付金額不能等於0！', 'The amount must not be 0.'),
  (23014, '经办人不能为空！', '經辦人不能為空！', 'Enter who handled it.'),
  (23015, '收款金额为负数，您确定要保存吗？', '收款金額為負數，您確定要保存嗎？', 'The amount is negative. Save it anyway?'),
  (23016, '客户:', '客戶:', 'Customer:'),
  (23017, '供应商：', '供應商：', 'Supplier:'),
  (23018, '应收金额', '應收金額', 'Receivable'),
  (23019, '实收金额', '實收金額', 'Received');
