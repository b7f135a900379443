-- The networked till's label template (kind "13"): the built-in label
-- layout, as the first edition's label template ships it.
INSERT INTO T_Bill_Style (IID, StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, BillTop, BillLeft, MoveTop, MoveLeft, Row, IsShowSort, BillType, IsDefault, Rem, Maker, MakeDate)
SELECT 9930, StyleName, '门店商品标签', BaseDw, DwSyntax, BillWidth, BillHeight, BillTop, BillLeft, MoveTop, MoveLeft, Row, IsShowSort, '13', '1', '门店条码标签', Maker, MakeDate
FROM T_Bill_Style WHERE IID = 5;
