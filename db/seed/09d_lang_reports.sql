-- Texts of the report windows and their layouts that other windows do not
-- already carry.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (27100, '报表', '報表', 'Report'),
  (27101, '日期：', '日期：', 'Date:'),
  (27102, '商品:', '商品:', 'Product:'),
  (27103, '单位：元', '單位：元', 'Unit: yuan'),
  (27104, '销售额', '銷售額', 'Sales'),
  (27105, '成本', '成本', 'Cost'),
  (27106, '利润', '利潤', 'Profit'),
  (27107, '季度', '季度', 'Quarter'),
  (27108, '年度', '年度', 'Year'),
  (27109, '月份', '月份', 'Month'),
  (27110, '客户', '客戶', 'Customer'),
  (27111, '商品', '商品', 'Product');

-- The salesman, balance, product and in/out reports and the statements.
INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (27112, '对账单', '對賬單', 'Statement'),
  (27113, '入库对账单', '入庫對賬單', 'Supplier Statement'),
  (27114, '品名', '品名', 'Name'),
  (27115, '均价', '均價', 'Average Price'),
  (27116, '数量合计', '數量合計', 'Total Qty'),
  (27117, '金额合计', '金額合計', 'Total Amount'),
  (27118, '入库数量', '入庫數量', 'Qty In'),
  (27119, '入库金额', '入庫金額', 'Amount In'),
  (27120, '出库数量', '出庫數量', 'Qty Out'),
  (27121, '出库金额', '出庫金額', 'Amount Out'),
  (27122, '地址', '地址', 'Address'),
  (27123, '往来笔数', '往來筆數', 'Transactions'),
  (27124, '销售总额', '銷售總額', 'Total Sales'),
  (27125, '购货总额', '購貨總額', 'Total Purchases'),
  (27126, '供应商', '供應商', 'Supplier'),
  (27127, '单号：', '單號：', 'No.:'),
  (27128, '收款：', '收款：', 'Received:'),
  (27129, '付款：', '付款：', 'Paid:'),
  (27130, '供应商:', '供應商:', 'Supplier:'),
  (27131, '所选期间有两天的日期号相同，不能分到同一天的栏里，请选择一个月以内的期间！',
          '所選期間有兩天的日期號相同，不能分到同一天的欄裏，請選擇一個月以內的期間！',
          'Two dates of the period share a day column: choose a period of one month at most.'),
  (27132, '没有找到对账单模板', '沒有找到對賬單模板', 'Statement template not found: '),
  (27133, '对账单模板格式不正确：', '對賬單模板格式不正確：', 'The statement template is not valid: '),
  (27134, '对账单模板中没有以下列，相应的条件没有使用：', '對賬單模板中沒有以下列，相應的條件沒有使用：',
          'The statement template lacks these columns; their conditions were not used: ');
