-- Computed line columns of a new installation's sales orders, as on the
-- delivery notes: the line money, its cost, profit and total weight follow
-- quantity and prices. The column settings can change or clear them.

UPDATE T_Bill_Col SET Exp = 'amount * price' WHERE TableFlag = '6' AND ColName = 'BillMoney' AND Exp IS NULL;
UPDATE T_Bill_Col SET Exp = 'amount * inprice' WHERE TableFlag = '6' AND ColName = 'InMoney' AND Exp IS NULL;
UPDATE T_Bill_Col SET Exp = 'billmoney - inmoney' WHERE TableFlag = '6' AND ColName = 'Lr' AND Exp IS NULL;
UPDATE T_Bill_Col SET Exp = 'amount * zl' WHERE TableFlag = '6' AND ColName = 'Zzl' AND Exp IS NULL;
