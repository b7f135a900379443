-- Caption and message translations of loading, copying and importing
-- delivery notes: the copy dialog, the order picker, the spreadsheet import.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (17000, '数据导入成功！', '數據導入成功！', 'Data imported!'),
  (17001, '数据导入失败！', '數據導入失敗！', 'Import failed! '),
  (17002, '请选择文件', '請選擇文件', 'Choose a file'),
  (17003, '表格行：', '表格行：', 'Sheet row: '),
  (17004, '单据复制', '單據複製', 'Copy Document'),
  (17005, '订单选择', '訂單選擇', 'Choose Orders'),
  (17006, '显示已开单记录', '顯示已開單記錄', 'Show orders already delivered'),
  (17007, '订单编号', '訂單編號', 'Order No.'),
  (17008, '送货日期', '送貨日期', 'Delivery Date'),
  (17009, '金额', '金額', 'Amount'),
  (17010, '送货地址', '送貨地址', 'Delivery Address'),
  (17011, '业务员', '業務員', 'Salesman'),
  (17012, '导入规则文件无法读取：', '導入規則文件無法讀取：', 'The import rule file cannot be read: '),
  (17013, '导入规则文件中没有规则：', '導入規則文件中沒有規則：', 'The import rule file holds no rules: '),
  (17014, '导入规则没有指定起始行：', '導入規則沒有指定起始行：', 'The import rules give no first row: '),
  (17015, '导入规则没有指定表格列：', '導入規則沒有指定表格列：', 'An import rule names no sheet column: '),
  (17016, '导入规则的列不在送货单明细中：', '導入規則的列不在送貨單明細中：', 'An import rule names no column of the lines: '),
  (17017, '表格文件无法读取：', '表格文件無法讀取：', 'The workbook cannot be read: '),
  (17018, '规则文件行：', '規則文件行：', 'rule file line: ');
