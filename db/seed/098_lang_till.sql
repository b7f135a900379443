-- Caption translations of the first-edition till: the texts its checks and
-- held sales add to the till's original texts (those are shown as they stand).

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (25000, '非现金支付金额不能大于应付金额！', '非現金支付金額不能大於應付金額！', 'Non-cash payments cannot exceed the amount due!'),
  (25001, '税率不能小于0！', '稅率不能小於0！', 'The tax rate cannot be below 0!'),
  (25002, '销售数量必须大于0！', '銷售數量必須大於0！', 'The quantity sold must be above 0!'),
  (25003, '退货数量必须大于0！', '退貨數量必須大於0！', 'The quantity returned must be above 0!'),
  (25004, '原销售记录已作废或不存在，不能退货！', '原銷售記錄已作廢或不存在，不能退貨！', 'The sold line is voided or gone; it cannot be returned!'),
  (25005, '挂单没有成功！', '掛單沒有成功！', 'The sale could not be held!'),
  (25006, '取单没有成功！', '取單沒有成功！', 'The held sale could not be recalled!'),
  (25007, '付款金额为负数（退款），您确定要保存吗？', '付款金額為負數（退款），您確定要保存嗎？', 'The payment is negative (a refund). Save it?'),
  (25008, '以下付款金额为负数，您确定要保存吗？', '以下付款金額為負數，您確定要保存嗎？', 'These payments are negative. Save them?'),
  (25009, '退款中有付款金额为正数，您确定要保存吗？', '退款中有付款金額為正數，您確定要保存嗎？', 'This refund holds positive payments. Save it?'),
  (25010, '未结商品已挂单，可在取单中取回', '未結商品已掛單，可在取單中取回', 'The open sale was held; recall it to go on.');
