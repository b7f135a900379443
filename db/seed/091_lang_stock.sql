-- Caption translations of the supplier and salesman lists and editors and of
-- the stock windows: toolbar, labels, grid headings.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (91001, '导入', '導入', 'Import'),
  (91002, '导出', '導出', 'Export'),
  (91003, '供应商编码', '供應商編碼', 'Supplier Code'),
  (91004, '供应商名称', '供應商名稱', 'Supplier Name'),
  (91005, '联系地址', '聯繫地址', 'Address'),
  (91006, '开户银行', '開戶銀行', 'Bank'),
  (91007, '姓名', '姓名', 'Name'),
  (91008, '拼音码', '拼音碼', 'Pinyin'),
  (91009, '联系电话', '聯繫電話', 'Telephone'),
  (91010, '地址：', '地址：', 'Address:'),
  (91011, '固定电话：', '固定電話：', 'Telephone:'),
  (91012, '手机号码：', '手機號碼：', 'Mobile phone:'),
  (91013, '联系人：', '聯繫人：', 'Contact:'),
  (91014, '邮政编码：', '郵政編碼：', 'Postcode:'),
  (91015, '开户银行：', '開戶銀行：', 'Bank:'),
  (91016, '银行账号：', '銀行賬號：', 'Account:'),
  (91017, '联系电话：', '聯繫電話：', 'Telephone:'),
  (91018, '仓库：', '倉庫：', 'Store:'),
  (91019, '商品名称：', '商品名稱：', 'Product:'),
  (91020, '库存小于：', '庫存小於：', 'Stock below:');
