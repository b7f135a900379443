-- The till of the demo firm: two members with a card balance and points.

UPDATE T_Customer SET Ye = 200, Jf = 150 WHERE CustID = '100001';
UPDATE T_Customer SET Ye = 80, Jf = 36 WHERE CustID = '100004';
