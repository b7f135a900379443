-- A new document stored under another number than the one it showed says
-- the stored one: taken by another save meanwhile, or moved by its date
-- into another period.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (34192, '单号已被占用，本单已保存为：%1', '單號已被佔用，本單已保存為：%1', 'The number was taken; this document was saved as %1.'),
  (34196, '本单已保存为：%1', '本單已保存為：%1', 'This document was saved as %1.');
