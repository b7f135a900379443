-- Caption and message translations of the delivery-note list's own
-- spreadsheet import.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (17100, '表格列没有数据：', '表格列沒有數據：', 'A column holds no value: '),
  (17101, '表格列不是数字：', '表格列不是數字：', 'A column holds no number: '),
  (17102, '表格列不是日期：', '表格列不是日期：', 'A column holds no date: '),
  (17103, '单据已经导入：', '單據已經導入：', 'The note was already imported: '),
  (17104, '选择文件', '選擇文件', 'Choose a File');
