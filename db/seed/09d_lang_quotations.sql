-- Caption translations of the quotation list and editor (the money
-- captions come with the purchase editor's).

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (94001, '报价管理', '報價管理', 'Quotations'),
  (94002, '客户编码：', '客戶編碼：', 'Customer code:'),
  (94003, '报价日期：', '報價日期：', 'Quotation date:'),
  (94004, '报价日期', '報價日期', 'Quotation date');
