-- Computed line columns of a new installation's delivery notes: the line
-- money, its cost, profit and total weight follow quantity and prices. The
-- column settings can change or clear these expressions.

UPDATE T_Bill_Col SET Exp = 'amount * price' WHERE TableFlag = '2' AND ColName = 'BillMoney' AND Exp IS NULL;
UPDATE T_Bill_Col SET Exp = 'amount * inprice' WHERE TableFlag = '2' AND ColName = 'InMoney' AND Exp IS NULL;
UPDATE T_Bill_Col SET Exp = 'billmoney - inmoney' WHERE TableFlag = '2' AND ColName = 'Lr' AND Exp IS NULL;
UPDATE T_Bill_Col SET Exp = 'amount * zl' WHERE TableFlag = '2' AND ColName = 'Zzl' AND Exp IS NULL;
