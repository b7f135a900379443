-- A third level of product categories, so that the tree shows every depth.
-- No product moves: the stock and account totals stay as they are.

INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name, Spell) VALUES
  ('0001010101', '0001', '商品类别', '010101', '饮用水', 'yys'),
  ('0001010102', '0001', '商品类别', '010102', '果蔬饮料', 'gsyl'),
  ('0001020101', '0001', '商品类别', '020101', '洗衣用品', 'xyyp');
