-- The till of shop 1: a member with a discount card and points on the
-- clothes, so that a sale shows the member's price and the points earned.
-- Its held sale lies in chain/demo/BillFilePos (laid in the program folder
-- by `tarvo-dw newdb --chain --demo`).

INSERT INTO T_Customer (RegID, CustID, CustName, Spell, Tel, CustLevel, Zk, Jf, CardMoney, Birthday, SellNum, SellMoney, PayMoney, ZkMoney, AccMoney, FpMoney) VALUES
  ('1', 'V0003', '演示会员', 'yshy', '13800000213', '金卡会员', 0.9, 500, 300, '1992-08-20', 0, 0, 0, 0, 0, 0);

INSERT INTO T_Recharge (RegID, NDate, CustID, CustName, PreMoney, CzMoney, ZsMoney, YeMoney, Rem, RcdMan, IsEndDay) VALUES
  ('1', '2026-03-01 10:30:00', 'V0003', '演示会员', 0, 300, 0, 300, '开卡充值', 'admin', 0);

UPDATE T_Product SET Jffs = 1, Jf = 1, Spell = 'cmtx' WHERE RegID = '1' AND ProductID = '1001';
UPDATE T_Product SET Jffs = 1, Jf = 1, Spell = 'fbx' WHERE RegID = '1' AND ProductID = '1002';
