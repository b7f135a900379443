-- Caption and message translations of the invoicing status and invoice entry.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (44000, '客户开票情况表', '客戶開票情況表', 'Customer invoicing status'),
  (44001, '开票日期：', '開票日期：', 'Invoice date:'),
  (44002, '开票金额：', '開票金額：', 'Invoiced amount:'),
  (44003, '欠票金额', '欠票金額', 'Not yet invoiced'),
  (44004, '制表：', '製表：', 'Prepared by:'),
  (44005, '打印日期：', '打印日期：', 'Printed on:'),
  (44006, '开票金额为负数，您确定要保存吗？', '開票金額為負數，您確定要保存嗎？', 'The amount is negative. Save it anyway?');
