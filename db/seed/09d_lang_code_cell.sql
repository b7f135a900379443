-- A code typed over a line's product and left without Enter: the line is
-- told to be confirmed, and a save refuses it while the code is not that
-- product's.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (34190, '请按回车键确认产品编号！', '請按回車鍵確認產品編號！', 'Press Enter to confirm the product code.'),
  (34191, '第%1行：产品编号与产品不符，请按回车键确认产品编号！', '第%1行：產品編號與產品不符，請按回車鍵確認產品編號！', 'Line %1: the product code is not that of the line''s product; press Enter to confirm the product code.');
