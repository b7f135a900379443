-- Member top-ups and points of the demo firm, written as the member account
-- writes them: the balance or total before as it stands, the change added to
-- it, the history row beside it.

INSERT INTO T_Recharge (IID, NDate, CustID, CustName, PreMoney, CzMoney, ZsMoney, YeMoney, Rem, RcdName)
  SELECT COALESCE((SELECT MAX(IID) FROM T_Recharge), 0) + 1, '2026-03-02 10:15:00', CustID, CustName,
         COALESCE(Ye, 0), 500, 50, COALESCE(Ye, 0) + 550, '', 'admin' FROM T_Customer WHERE CustID = '100001';
UPDATE T_Customer SET Ye = COALESCE(Ye, 0) + 550 WHERE CustID = '100001';

INSERT INTO T_Recharge (IID, NDate, CustID, CustName, PreMoney, CzMoney, ZsMoney, YeMoney, Rem, RcdName)
  SELECT COALESCE((SELECT MAX(IID) FROM T_Recharge), 0) + 1, '2026-03-09 16:40:00', CustID, CustName,
         COALESCE(Ye, 0), 200, 0, COALESCE(Ye, 0) + 200, '', 'admin' FROM T_Customer WHERE CustID = '100004';
UPDATE T_Customer SET Ye = COALESCE(Ye, 0) + 200 WHERE CustID = '100004';

INSERT INTO T_Recharge (IID, NDate, CustID, CustName, PreMoney, CzMoney, ZsMoney, YeMoney, Rem, RcdName)
  SELECT COALESCE((SELECT MAX(IID) FROM T_Recharge), 0) + 1, '2026-03-20 11:05:00', CustID, CustName,
         COALESCE(Ye, 0), 300, 30, COALESCE(Ye, 0) + 330, '', 'admin' FROM T_Customer WHERE CustID = '100001';
UPDATE T_Customer SET Ye = COALESCE(Ye, 0) + 330 WHERE CustID = '100001';

INSERT INTO T_Cust_Jf (IID, NDate, CustID, CustName, Jf, Rem, RcdName)
  SELECT COALESCE((SELECT MAX(IID) FROM T_Cust_Jf), 0) + 1, '2026-03-02 10:16:00', CustID, CustName, 100, '开卡赠送',
         'admin' FROM T_Customer WHERE CustID = '100001';
UPDATE T_Customer SET Jf = COALESCE(Jf, 0) + 100 WHERE CustID = '100001';

INSERT INTO T_Cust_Jf (IID, NDate, CustID, CustName, Jf, Rem, RcdName)
  SELECT COALESCE((SELECT MAX(IID) FROM T_Cust_Jf), 0) + 1, '2026-03-09 16:41:00', CustID, CustName, 50, '开卡赠送',
         'admin' FROM T_Customer WHERE CustID = '100004';
UPDATE T_Customer SET Jf = COALESCE(Jf, 0) + 50 WHERE CustID = '100004';
