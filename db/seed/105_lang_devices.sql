-- Caption translations of the label window, its messages and the password
-- prompt.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (54000, '查找：', '查找：', 'Find:'),
  (54001, '条码含有不能用作文件名的字符（\ / :）：', '條碼含有不能用作檔名的字元（\ / :）：', 'The barcode holds a character a file name cannot (\ / :): '),
  (54002, '条码不能按所选条码标准编码：', '條碼不能按所選條碼標準編碼：', 'The barcode cannot be encoded in the chosen standard: '),
  (54003, '无法建立文件夹：', '無法建立資料夾：', 'The folder cannot be made: '),
  (54004, '库存读取没有成功！', '庫存讀取沒有成功！', 'Reading the stock failed!'),
  (54005, '条码打印机没有安装，没有打印：', '條碼印表機沒有安裝，沒有列印：', 'The label printer is not installed, nothing printed: '),
  (55000, '密码：', '密碼：', 'Password:');
