-- Caption translations of the purchase editor. Its save messages are shown
-- as they stand and have no rows.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (40000, '应付金额：', '應付金額：', 'Payable:'),
  (40001, '实付金额：', '實付金額：', 'Paid:'),
  (40002, '优惠金额：', '優惠金額：', 'Discount:'),
  (40003, '欠款金额：', '欠款金額：', 'Owed:');
