-- Translations of the line a shop's window over what the chain keeps for
-- its office shows (options, roles, column settings), and of the
-- dictionary editor's frame for a new type.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (69870, '此处资料由总部统一维护，分店只能查看。', '此處資料由總部統一維護，分店只能查看。', 'The head office keeps these; a shop can only view them.'),
  (69871, '新增字典类别', '新增字典類別', 'New dictionary list');
