-- Texts of the till's dialogs and member services that other windows do not
-- already carry.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (26000, '充值或赠送金额为负数，确定要扣减会员余额吗？', '充值或贈送金額為負數，確定要扣減會員餘額嗎？', 'The top-up or bonus is negative. Take it off the member''s balance?'),
  (26001, '有多个会员符合该信息，请输入会员卡号！', '有多個會員符合該信息，請輸入會員卡號！', 'Several members match. Please enter the card number!'),
  (26002, '换卡没有成功，请重试7！', '換卡沒有成功，請重試7！', 'The card change failed, please try again (7)!'),
  (26003, '换卡没有成功，请重试8！', '換卡沒有成功，請重試8！', 'The card change failed, please try again (8)!'),
  (26004, '换卡没有成功，请重试9！', '換卡沒有成功，請重試9！', 'The card change failed, please try again (9)!'),
  (26005, '换卡没有成功，请重试10！', '換卡沒有成功，請重試10！', 'The card change failed, please try again (10)!'),
  (26006, '换卡没有成功，请重试11！', '換卡沒有成功，請重試11！', 'The card change failed, please try again (11)!'),
  (26007, '设置保存没有成功！', '設置保存沒有成功！', 'The settings were not saved!'),
  (26008, '挂单文件无法读取：', '掛單文件無法讀取：', 'The held sale cannot be read: '),
  (26009, '挂单文件无法删除：', '掛單文件無法刪除：', 'The held sale cannot be deleted: ');
