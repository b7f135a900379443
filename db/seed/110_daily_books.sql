-- The items of a shop's daily income and expenses, each a dictionary type
-- of its own: the shops keep their entries in the dictionary window.

INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name, Spell) VALUES
  ('0023', '0023', '收入项目', NULL, NULL, NULL),
  ('00230001', '0023', '收入项目', '00230001', '其他收入', 'qtsr'),
  ('0024', '0024', '支出项目', NULL, NULL, NULL),
  ('00240001', '0024', '支出项目', '00240001', '房租', 'fz'),
  ('00240002', '0024', '支出项目', '00240002', '水电费', 'sdf'),
  ('00240003', '0024', '支出项目', '00240003', '其他支出', 'qtzc');
