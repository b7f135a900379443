-- The SMS gateway's address and its top-up page: named options, empty in a
-- new installation and filled in the option window (http or https). The
-- captions of the SMS windows; message texts are not translated.

INSERT INTO T_Sys_Option (IID, KeyName, KeyData, Rem, SortID) VALUES
  ('SmsGateway', '短信网关地址', '', '短信平台的网关地址（http或https），为空时不能发送短信和查询余额', 112),
  ('SmsTopUp', '短信充值网址', '', '短信平台充值页面的网址（http或https），短信发送窗口的充值按钮打开它', 113);

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (56001, '短信发送', '短信發送', 'Send SMS'),
  (56002, '接收号码', '接收號碼', 'Recipients'),
  (56003, '注意：多个手机号码之间，请用逗号分开，例如：138001XXXXX,139001XXXXX', '注意：多個手機號碼之間，請用逗號分開，例如：138001XXXXX,139001XXXXX', 'Note: separate several mobile numbers with commas, for example: 138001XXXXX,139001XXXXX'),
  (56004, '通讯录', '通訊錄', 'Address Book'),
  (56005, '清空', '清空', 'Clear'),
  (56006, '发送内容', '發送內容', 'Message'),
  (56007, '注意：内容超过67个字符后，将分为多条发送。', '注意：內容超過67個字符後，將分為多條發送。', 'Note: a text longer than 67 characters is sent as several messages.'),
  (56008, '充值', '充值', 'Top Up'),
  (56009, '余额', '餘額', 'Balance'),
  (56010, '发送(&S)', '發送(&S)', '&Send'),
  (56011, '关闭(&C)', '關閉(&C)', '&Close'),
  (56012, '短信模板(双击调用模板)', '短信模板(雙擊調用模板)', 'SMS templates (double-click to use)'),
  (56013, '地址', '地址', 'Address'),
  (56014, '短信内容', '短信內容', 'Message text'),
  (56015, '短信网关地址', '短信網關地址', 'SMS gateway address'),
  (56016, '短信平台的网关地址（http或https），为空时不能发送短信和查询余额', '短信平臺的網關地址（http或https），為空時不能發送短信和查詢餘額', 'Address of the SMS gateway (http or https); without it no SMS is sent and no balance asked'),
  (56017, '短信充值网址', '短信充值網址', 'SMS top-up page'),
  (56018, '短信平台充值页面的网址（http或https），短信发送窗口的充值按钮打开它', '短信平臺充值頁面的網址（http或https），短信發送窗口的充值按鈕打開它', 'Address of the SMS provider''s top-up page (http or https), opened by the Top Up button of the SMS window');
