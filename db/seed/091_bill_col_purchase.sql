-- Computed line columns of a new installation's purchases: the line money,
-- its cost and the total weight follow quantity and prices (without them a
-- line saves 0). The column settings can change or clear these expressions.

UPDATE T_Bill_Col SET Exp = 'amount * price' WHERE TableFlag = '4' AND ColName = 'BillMoney' AND Exp IS NULL;
UPDATE T_Bill_Col SET Exp = 'amount * inprice' WHERE TableFlag = '4' AND ColName = 'InMoney' AND Exp IS NULL;
UPDATE T_Bill_Col SET Exp = 'amount * zl' WHERE TableFlag = '4' AND ColName = 'Zzl' AND Exp IS NULL;
