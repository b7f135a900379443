-- Translations of the column settings' refusal to a shop on a chain's
-- database.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (69840, '项目设置由总部统一维护，分店不能保存！', '項目設置由總部統一維護，分店不能保存！', 'Column settings are kept by the head office; a shop cannot save them.');
