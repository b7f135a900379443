-- A new document whose proposed number another save took meanwhile is
-- stored under the next free one; the user is told which.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (34192, '单号已被占用，本单已保存为：%1', '單號已被佔用，本單已保存為：%1', 'The number was taken; this document was saved as %1.');
