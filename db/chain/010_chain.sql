-- A chain's database: loaded after schema.sql (which the loader gives every
-- table a RegID NOT NULL DEFAULT '', every text key and index led by RegID)
-- and before db/seed/*.sql. Rows with RegID '' are the chain's own: its
-- office's, and the reference rows every shop reads.

-- Serial tracking reads the item's size from every kind of line, and each
-- stock line moves the stock row of its colour and size.
ALTER TABLE T_BillDbDetail ADD COLUMN Size VARCHAR(255);
ALTER TABLE T_BillPdDetail ADD COLUMN Size VARCHAR(255);
ALTER TABLE T_BillSyDetail ADD COLUMN Size VARCHAR(255);

-- The checkout's save key: a retry after a lost commit answer finds its sale.
ALTER TABLE T_Bill ADD COLUMN SaveKey VARCHAR(50) COLLATE NOCASE;
CREATE UNIQUE INDEX ux_bill_savekey ON T_Bill (RegID, SaveKey);

-- Exchange numbers are the shop's own and never repeat within it.
DROP INDEX ix_billhh_billno;
CREATE UNIQUE INDEX ux_billhh_billno ON T_Bill_Hh (RegID, BillNO);

-- The stores a login may work in; "全部" = all of them; no rows = every store of the shop.
CREATE TABLE T_UserStore (
  IID     INTEGER NOT NULL PRIMARY KEY,
  RegID   VARCHAR(50) COLLATE NOCASE NOT NULL DEFAULT '',
  LoginID VARCHAR(50) COLLATE NOCASE NOT NULL,
  Ck      VARCHAR(255) NOT NULL
);
CREATE UNIQUE INDEX ux_userstore_store ON T_UserStore (RegID, LoginID, Ck);

-- Postings to the money accounts ("账户" of the dictionary).
CREATE TABLE T_AccountBook (
  IID       INTEGER NOT NULL PRIMARY KEY,         -- assigned by the database
  RegID     VARCHAR(50) COLLATE NOCASE NOT NULL DEFAULT '',
  NDate     DATETIME,
  StoreName VARCHAR(255),
  AccNo     VARCHAR(255) COLLATE NOCASE,          -- the account
  DataType  VARCHAR(50),                          -- "收入" or "支出"
  DataFrom  VARCHAR(50),                          -- what posted it ("收银交班")
  BillNO    VARCHAR(255) COLLATE NOCASE,
  CustID    VARCHAR(50) COLLATE NOCASE,
  CustName  VARCHAR(255),
  PayType   VARCHAR(255),
  AccMoney  DECIMAL(18,2),
  Rem       VARCHAR(255),
  RcdMan    VARCHAR(255)
);
CREATE INDEX ix_accountbook_acc ON T_AccountBook (RegID, AccNo, NDate);
CREATE INDEX ix_accountbook_billno ON T_AccountBook (RegID, BillNO);

-- The shops of the chain, the database login and the name of each. The unit
-- of work of a shop's login locks its shop's row. The row '' is the chain's
-- office; it marks the database as a chain's.
CREATE TABLE T_ShopLogin (
  RegID     VARCHAR(50) COLLATE NOCASE NOT NULL DEFAULT '' PRIMARY KEY,
  LoginName VARCHAR(63) NOT NULL DEFAULT '',
  ShopName  VARCHAR(50) DEFAULT ''
);
INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('', '');

-- The office's administrator works in every store.
INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (1, '', 'admin', '全部');
