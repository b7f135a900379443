-- Translations of the refusal the chain's office meets when it would change
-- a shop's stock row in the stock query.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (69890, '门店的库存只能由该门店修改！', '門店的庫存只能由該門店修改！', 'A shop''s stock can only be changed by that shop.');
