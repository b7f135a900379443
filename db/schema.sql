-- Database of a new installation: every table, no rows.
-- Loaded first, then db/seed/*.sql and (demo) db/demo/*.sql, each in name order.
--
-- Portable to PostgreSQL with two mechanical word swaps: DATETIME and
-- COLLATE NOCASE. Text keys and codes compare without regard to case, as the
-- original database did. Money is DECIMAL(18,2), prices and quantities
-- DECIMAL(18,6), factors DECIMAL(18,8); the runtime reads them as exact
-- decimals. Date-times are ISO text 'yyyy-mm-dd hh:mm:ss'.
--
-- Keys: IID is the largest IID + 1 taken inside the unit of work; the columns
-- marked "assigned by the database" are filled by the database when an insert
-- leaves them out. No foreign keys: documents are joined by BillNO and
-- partners by code, and a re-saved document is deleted and inserted again.
-- Document numbers and master-data codes are unique so that two clients can
-- never store the same one.

-- Menu groups (parentid 0) and desk modules; shipped, read only.
CREATE TABLE T_Menu (
  IID        INTEGER NOT NULL PRIMARY KEY,         -- a module's IID, four digits, starts its right codes
  parentid   INTEGER,                              -- 0 = group; else the group's IID
  MenuName   VARCHAR(50),                          -- caption in edition 1; group name in every edition
  MenuName2  VARCHAR(255),                         -- caption in edition 2
  MenuName3  VARCHAR(255),                         -- caption in every other edition
  ImageName  VARCHAR(50),
  WindowName VARCHAR(50) COLLATE NOCASE,           -- class opened by the desk icon
  sortid     INTEGER,
  SysType1   INTEGER,
  SysType2   INTEGER,
  SysType3   INTEGER
);
CREATE INDEX ix_menu_parent ON T_Menu (parentid, sortid);
CREATE INDEX ix_menu_window ON T_Menu (WindowName);

-- Caption translations keyed by the simplified text; the lowest IID of a text wins.
CREATE TABLE t_sys_lang (
  IID INTEGER NOT NULL PRIMARY KEY,         -- load order only
  cn  VARCHAR(255),
  ft  VARCHAR(255),
  en  VARCHAR(255)
);
CREATE INDEX ix_lang_cn ON t_sys_lang (cn);

-- Numbered and named options; rows are shipped, only KeyData changes.
CREATE TABLE T_Sys_Option (
  IID     VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY, -- option number, or an id for a named row
  KeyName VARCHAR(255) COLLATE NOCASE,
  KeyData VARCHAR(255),
  Rem     VARCHAR(255),
  SortID  INTEGER
);
CREATE INDEX ix_option_keyname ON T_Sys_Option (KeyName);

-- Dictionaries: a type row (Code NULL) and its entries.
CREATE TABLE T_Sys_Dict (
  IID      VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY, -- type: DictType; entry: Code (categories: '0001' + Code)
  DictType VARCHAR(255) COLLATE NOCASE,
  DictName VARCHAR(255) COLLATE NOCASE,
  Code     VARCHAR(255) COLLATE NOCASE,
  Name     VARCHAR(50),
  Spell    VARCHAR(255) COLLATE NOCASE,
  RegID    VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_dict_type ON T_Sys_Dict (DictType, Code);
CREATE INDEX ix_dict_name ON T_Sys_Dict (DictName, Code);

-- Operation log. IID is the moment's second yyyymmddhhmmss, which the rows
-- written in one second share; RowKey, given by the database, holds each row
-- apart (rt::tableRebuilds() holds the same statement).
CREATE TABLE T_Sys_Log (
  IID      VARCHAR(50) COLLATE NOCASE NOT NULL,
  NDate    DATETIME,
  UserName VARCHAR(255) COLLATE NOCASE,
  Log      VARCHAR(255),
  RowKey   INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_log_ndate ON T_Sys_Log (NDate);

-- Users; row '0' is the administrator, hidden from the user list.
CREATE TABLE T_User (
  IID      VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY, -- digits
  LoginID  VARCHAR(255) COLLATE NOCASE,
  UserName VARCHAR(50) COLLATE NOCASE,
  Pwd      TEXT,                                 -- Argon2id hash; older clear values are replaced at login
  Tel      VARCHAR(50),
  DeptID   VARCHAR(255),                         -- department name
  sortid   INTEGER,
  IsCancel INTEGER DEFAULT 0,                    -- 0 in use, 1 cancelled
  RegID    VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE UNIQUE INDEX ux_user_loginid ON T_User (LoginID);

-- Roles of a user (take no part in right checks).
CREATE TABLE T_User_Role (
  IID      VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY CHECK (length(IID) <= 50), -- LoginID + RoleID (must fit 50)
  LoginID  VARCHAR(255) COLLATE NOCASE,
  RoleID   VARCHAR(255) COLLATE NOCASE,
  RoleName VARCHAR(255)
);
CREATE INDEX ix_userrole_login ON T_User_Role (LoginID);

-- Rights held by users; the only table a right check reads.
CREATE TABLE T_Sys_User_Right (
  IID       VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY CHECK (length(IID) <= 50), -- LoginID + RightID (must fit 50)
  LoginID   VARCHAR(255) COLLATE NOCASE,
  RightID   VARCHAR(255) COLLATE NOCASE,
  RightName VARCHAR(255)
);
CREATE INDEX ix_userright_login ON T_Sys_User_Right (LoginID, RightID);

-- Roles.
CREATE TABLE T_Role (
  IID      VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY, -- = RoleID
  RoleID   VARCHAR(255) COLLATE NOCASE,
  RoleName VARCHAR(255)
);
CREATE UNIQUE INDEX ux_role_roleid ON T_Role (RoleID);

-- Rights of a role.
CREATE TABLE t_sys_role_right (
  IID       VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY CHECK (length(IID) <= 50), -- RoleID + RightID (must fit 50)
  RoleID    VARCHAR(255) COLLATE NOCASE,
  RoleName  VARCHAR(255),
  RightID   VARCHAR(255) COLLATE NOCASE,
  RightName VARCHAR(255)
);
CREATE INDEX ix_roleright_role ON t_sys_role_right (RoleID);

-- Right catalogue; shipped, read only.
CREATE TABLE t_sys_right (
  menuiid   INTEGER,
  sysname   VARCHAR(255),
  RightID   VARCHAR(255) COLLATE NOCASE NOT NULL PRIMARY KEY,
  rightname VARCHAR(255)
);
CREATE INDEX ix_right_menu ON t_sys_right (menuiid);

-- Print templates (layout text in DwSyntax, UTF-8).
CREATE TABLE T_Bill_Style (
  IID        INTEGER NOT NULL PRIMARY KEY,         -- fixed rows 1, 70-73
  StyleName  VARCHAR(255) COLLATE NOCASE,          -- layout key of cheques, waybills and the layout import; not unique
  ReportDw   VARCHAR(255) COLLATE NOCASE,          -- template name, unique
  BaseDw     VARCHAR(255) COLLATE NOCASE,          -- built-in layout the template starts from
  DwSyntax   TEXT,
  BillWidth  VARCHAR(255),                         -- cm
  BillHeight VARCHAR(255),                         -- cm
  BillTop    VARCHAR(255),                         -- cm
  BillLeft   VARCHAR(255),                         -- cm
  MoveTop    VARCHAR(255),
  MoveLeft   VARCHAR(255),
  Row        VARCHAR(255),                         -- detail lines per page, a whole number as text
  IsShowSort INTEGER,
  Ori        VARCHAR(50),
  BillType   VARCHAR(255) COLLATE NOCASE,          -- kind code
  IsDefault  VARCHAR(1),
  Rem        VARCHAR(255),
  Maker      VARCHAR(255),
  MakeDate   VARCHAR(255),                         -- yyyy-mm-dd
  RegID      VARCHAR(50) COLLATE NOCASE,           -- shop key of the networked edition; NULL here
  EditStamp  INTEGER DEFAULT 0                     -- raised by the designer's save: a till's kept copy is read again
);
CREATE UNIQUE INDEX ux_style_reportdw ON T_Bill_Style (ReportDw);
CREATE INDEX ix_style_stylename ON T_Bill_Style (StyleName);
CREATE INDEX ix_style_billtype ON T_Bill_Style (BillType);

-- Configurable columns of each document part (TableFlag); rows are shipped, only updated.
CREATE TABLE T_Bill_Col (
  IID        INTEGER NOT NULL PRIMARY KEY,
  ColName    VARCHAR(50) COLLATE NOCASE,
  CnName     VARCHAR(255),
  ColLen     INTEGER,                              -- width; 0 hides (x10 for flags 6 and 9)
  ColType    VARCHAR(50),
  Bt         VARCHAR(1),
  ShowFormat VARCHAR(255),
  DictName   VARCHAR(255),
  Attribute  VARCHAR(255),
  SortID     INTEGER,
  TableFlag  VARCHAR(2) COLLATE NOCASE,
  Exp        TEXT,
  ColDefault VARCHAR(255),
  EditType   VARCHAR(255),
  RegID      VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_billcol_flag ON T_Bill_Col (TableFlag, SortID);
CREATE INDEX ix_billcol_colname ON T_Bill_Col (ColName);

-- Cheques issued (insert only).
CREATE TABLE T_Bill_Pj (
  IID       INTEGER NOT NULL PRIMARY KEY,
  BillType  VARCHAR(100),
  BillNO    VARCHAR(40) COLLATE NOCASE,           -- cheque number
  NDate     DATETIME,
  Date_yy   VARCHAR(255),
  Date_mm   VARCHAR(255),
  Date_dd   VARCHAR(255),
  Date_y    VARCHAR(4),
  Date_m    VARCHAR(2),
  Date_d    VARCHAR(2),
  Maker     VARCHAR(50),
  IsPrint   VARCHAR(50),
  Fjxx      VARCHAR(255),
  Skr       VARCHAR(255),
  BillMoney DECIMAL(18,2),
  BigMoney  VARCHAR(255),
  Yt        VARCHAR(255),
  Password  VARCHAR(255),
  BankName  VARCHAR(255),
  BankAcc   VARCHAR(255),
  BankNO    VARCHAR(255)
);
CREATE INDEX ix_pj_ndate ON T_Bill_Pj (NDate);
CREATE INDEX ix_pj_billno ON T_Bill_Pj (BillNO);

-- Stock rows: one per store (Ck), product (PID) and batch (Ph); rebuilt from the documents.
CREATE TABLE T_Store (
  IID         INTEGER NOT NULL PRIMARY KEY,
  Ck          VARCHAR(255),                         -- store name
  PID         VARCHAR(50) COLLATE NOCASE,           -- product code
  HH          VARCHAR(255) COLLATE NOCASE,
  PName       VARCHAR(255),
  Spell       VARCHAR(255) COLLATE NOCASE,
  GG          VARCHAR(255),
  Ys          VARCHAR(255),
  Size        VARCHAR(255),
  PP          VARCHAR(255),
  Unit        VARCHAR(255),
  ProductType VARCHAR(255),
  TypeCode    VARCHAR(255) COLLATE NOCASE,
  Ph          VARCHAR(255) COLLATE NOCASE,          -- '' = store-level row
  TM          VARCHAR(255) COLLATE NOCASE,
  InPrice     DECIMAL(18,6),
  Price       DECIMAL(18,6),
  Price2      DECIMAL(18,6),                        -- member price, from the product editor
  PrePrice    DECIMAL(18,6),
  Amount      DECIMAL(18,6),                        -- on hand; may be negative
  CD          VARCHAR(255),
  SuppName    VARCHAR(255),
  Scrq        DATETIME,
  Dqsj        DATETIME,
  Bzq         VARCHAR(255),
  NDate       DATETIME,
  RegID       VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_store_address ON T_Store (PID, Ck, Ph);
-- Store first as well: a store's stock, and one row of it even where the
-- planner prefers the store to the product.
CREATE INDEX ix_store_ck ON T_Store (Ck, PID, Ph);
-- One row per store, product, batch, colour and size: a key's first row
-- written by two sessions at once is refused to the second, which then
-- runs again and finds the row.
CREATE UNIQUE INDEX ux_store_key ON T_Store (Ck, PID, COALESCE(Ph, ''), COALESCE(Ys, ''), COALESCE(Size, ''));

-- Change journal (append only).
CREATE TABLE T_UploadData (
  IID        INTEGER NOT NULL PRIMARY KEY,
  TableName  VARCHAR(255) COLLATE NOCASE,
  UploadType VARCHAR(50),
  DataID     INTEGER
);

-- Customers, also the till members (CustID = card number).
CREATE TABLE T_Customer (
  IID       INTEGER NOT NULL PRIMARY KEY,
  CustID    VARCHAR(255) COLLATE NOCASE,          -- customer code = member card number
  CustName  VARCHAR(50),
  Spell     VARCHAR(255) COLLATE NOCASE,
  Province  VARCHAR(255),
  City      VARCHAR(255),
  Town      VARCHAR(255),
  Address   VARCHAR(50),
  PhoneNO   VARCHAR(255),
  Tel       VARCHAR(50),                          -- mobile; member lookup key of the tills
  ZipCode   VARCHAR(255),
  Bank      VARCHAR(255),
  AccNO     VARCHAR(255),
  LinkMan   VARCHAR(50),
  SellNum   INTEGER DEFAULT 0,
  Zk        DECIMAL(18,2),                        -- discount of the customer
  SellMoney DECIMAL(18,2) DEFAULT 0,
  PayMoney  DECIMAL(18,2) DEFAULT 0,
  ZkMoney   DECIMAL(18,2),
  AccMoney  DECIMAL(18,2) DEFAULT 0,
  CustLevel VARCHAR(255),
  FpMoney   DECIMAL(18,2) DEFAULT 0,
  Yszk      DECIMAL(18,2),                        -- opening receivable
  Jf        DECIMAL(18,2),                        -- member points
  Rem1      VARCHAR(255),
  Rem2      VARCHAR(255),
  Rem3      VARCHAR(255),
  Rem4      VARCHAR(255),
  Rem5      VARCHAR(255),
  Rem6      VARCHAR(255),
  Rem7      VARCHAR(255),
  Rem8      VARCHAR(255),
  Rem9      VARCHAR(255),
  Rem10     VARCHAR(255),
  Rem11     VARCHAR(255),
  Rem12     VARCHAR(255),
  Rem13     VARCHAR(255),
  Rem14     VARCHAR(255),
  Rem15     VARCHAR(255),
  Rem16     VARCHAR(255),
  Rem17     VARCHAR(255),
  Rem18     VARCHAR(255),
  Rem19     VARCHAR(255),
  Rem20     VARCHAR(255),
  Rem       VARCHAR(255),
  Ye        DECIMAL(18,2),                        -- member card balance
  CardMoney DECIMAL(18,2),                        -- networked card balance
  Birthday  VARCHAR(50),
  RegID     VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE UNIQUE INDEX ux_customer_custid ON T_Customer (CustID);
CREATE INDEX ix_customer_tel ON T_Customer (Tel);
CREATE INDEX ix_customer_spell ON T_Customer (Spell);
CREATE INDEX ix_customer_custname ON T_Customer (CustName);

-- Products, one row per colour/size/barcode variant.
CREATE TABLE T_Product (
  IID          INTEGER NOT NULL PRIMARY KEY,
  ProductID    VARCHAR(50) COLLATE NOCASE,
  ProductName  VARCHAR(255),
  Spell        VARCHAR(255) COLLATE NOCASE,
  GG           VARCHAR(255),
  PP           VARCHAR(255),                         -- brand
  Ys           VARCHAR(255),
  Size         VARCHAR(255),
  TM           VARCHAR(255) COLLATE NOCASE,          -- barcode
  HH           VARCHAR(255) COLLATE NOCASE,          -- article number
  Unit         VARCHAR(255),
  TypeCode     VARCHAR(255) COLLATE NOCASE,
  ProductType  VARCHAR(255),
  InPrice      DECIMAL(18,6),
  Price        DECIMAL(18,6),
  Manufacturer VARCHAR(255),
  ImageFile    VARCHAR(255),
  Bzs          INTEGER,
  Zl           DECIMAL(18,6),
  Tcfs         INTEGER,
  Tcbl         DECIMAL(18,6),
  Jffs         INTEGER,
  Jf           DECIMAL(18,2),
  Zk           DECIMAL(18,2),                        -- price factor of ordinary customers at the till
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  Price2       DECIMAL(18,6),                        -- 普通会员
  Price3       DECIMAL(18,6),                        -- 中级会员
  Price4       DECIMAL(18,6),                        -- 高级会员
  Price5       DECIMAL(18,6),                        -- 特级会员
  MinNum       INTEGER,
  MaxNum       INTEGER,
  RegID        VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE UNIQUE INDEX ux_product_productid ON T_Product (ProductID);
CREATE INDEX ix_product_tm ON T_Product (TM);
CREATE INDEX ix_product_typecode ON T_Product (TypeCode);
CREATE INDEX ix_product_spell ON T_Product (Spell);

-- Size and colour variants of the networked edition (read only).
CREATE TABLE T_Product_Size (
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(255),
  Ys          VARCHAR(50),
  Size        VARCHAR(50),
  TM          VARCHAR(50) COLLATE NOCASE,
  SortID      INTEGER,
  RegID       VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_productsize_product ON T_Product_Size (ProductID, SortID);

-- Suppliers.
CREATE TABLE T_Supplier (
  IID       INTEGER NOT NULL PRIMARY KEY,
  SuppID    VARCHAR(255) COLLATE NOCASE,
  SuppName  VARCHAR(50),
  Spell     VARCHAR(255) COLLATE NOCASE,
  Address   VARCHAR(50),
  Tel       VARCHAR(50),                          -- mobile
  PhoneNO   VARCHAR(255),                         -- landline
  LinkMan   VARCHAR(50),
  ZipCode   VARCHAR(255),
  Bank      VARCHAR(255),
  AccNO     VARCHAR(255),
  SellNum   INTEGER DEFAULT 0,
  SellMoney DECIMAL(18,2) DEFAULT 0,
  PayMoney  DECIMAL(18,2) DEFAULT 0,
  AccMoney  DECIMAL(18,2) DEFAULT 0
);
CREATE UNIQUE INDEX ux_supplier_suppid ON T_Supplier (SuppID);
CREATE INDEX ix_supplier_spell ON T_Supplier (Spell);

-- Salesmen; documents store the name.
CREATE TABLE T_SaleMan (
  IID   INTEGER NOT NULL PRIMARY KEY,
  Code  VARCHAR(255) COLLATE NOCASE,
  Name  VARCHAR(50),
  Spell VARCHAR(255) COLLATE NOCASE,
  Tel   VARCHAR(50),
  Ck    VARCHAR(255),                         -- store of the networked till
  RegID VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE UNIQUE INDEX ux_saleman_code ON T_SaleMan (Code);

-- Delivery-note and till-sale heads.
CREATE TABLE T_Bill (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  ShowNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,                              -- quarter
  NDate        DATETIME,
  BillDate     DATETIME,
  SendDate     DATETIME,
  CustID       VARCHAR(50) COLLATE NOCASE,
  CustName     VARCHAR(50),
  Address      VARCHAR(50),
  SalesmanID   VARCHAR(50),                          -- holds the salesman's name
  SalesmanName VARCHAR(255),
  CarID        VARCHAR(255),
  PayType      VARCHAR(255) COLLATE NOCASE,
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  OrderNO      VARCHAR(255),
  Tel          VARCHAR(255),
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  Rem11        VARCHAR(255),
  Rem12        VARCHAR(255),
  Rem13        VARCHAR(255),
  Rem14        VARCHAR(255),
  Rem15        VARCHAR(255),
  BillNum      DECIMAL(18,6),
  BillMoney    DECIMAL(18,2),
  YsMoney      DECIMAL(18,2),
  Zk           DECIMAL(18,2),                        -- discount in tenths: 9 = pay 90 %, 0 = none
  ZkMoney      DECIMAL(18,2),
  YfMoney      DECIMAL(18,2),
  PayMoney     DECIMAL(18,2),
  QkMoney      DECIMAL(18,2),
  Sales        DECIMAL(18,2),
  PreArrears   DECIMAL(18,2),
  SumArrears   DECIMAL(18,2),
  Ck           VARCHAR(255),                         -- store name
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  BillStatus   VARCHAR(255),
  IsCheck      VARCHAR(255),
  IsSk         VARCHAR(255),
  IsPrint      VARCHAR(255),
  CheckMan     VARCHAR(255),
  IsCancel     INTEGER DEFAULT 0,                    -- 1 = voided
  IsPos        INTEGER DEFAULT 0,                    -- 1 = till sale
  TaxRate      DECIMAL(18,8),
  Tax          DECIMAL(18,2),
  CashTendered DECIMAL(18,2),
  Change       DECIMAL(18,2),
  Jf           DECIMAL(18,2),
  JfHj         DECIMAL(18,2),
  HykYe        DECIMAL(18,2),
  EditStamp    INTEGER DEFAULT 0,                    -- raised by every save: a save loaded with an older one is refused
  RegID        VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE UNIQUE INDEX ux_bill_billno ON T_Bill (BillNO);
CREATE INDEX ix_bill_serial ON T_Bill (length(BillNO), BillNO);
CREATE INDEX ix_bill_custid ON T_Bill (CustID, NDate);
-- A till sale sums the sales of its customer; walk-in sales are many.
CREATE INDEX ix_bill_custid_money ON T_Bill (CustID, BillMoney);
CREATE INDEX ix_bill_ndate ON T_Bill (NDate);
CREATE INDEX ix_bill_period ON T_Bill (NYear, NMonth);
CREATE INDEX ix_bill_senddate ON T_Bill (SendDate);
CREATE INDEX ix_bill_billdate ON T_Bill (BillDate);

-- Lines of delivery notes and till sales.
CREATE TABLE T_BillDetail (
  IID         INTEGER NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  CustID      VARCHAR(255) COLLATE NOCASE,
  CustName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  ProductType VARCHAR(255),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),                        -- profit
  Rem         VARCHAR(255),
  Zk          DECIMAL(18,8),                        -- member price or discount (delivery), price factor (till)
  ZkMoney     DECIMAL(18,2),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  Sl          DECIMAL(18,2),                        -- tax rate
  Ph          VARCHAR(255) COLLATE NOCASE,          -- batch or serial number; '' = none
  Zl          DECIMAL(18,6),
  Zzl         DECIMAL(18,6),
  Js          INTEGER,
  Bzs         INTEGER,
  Ck          VARCHAR(255),                         -- store name
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6),
  CD          VARCHAR(255),
  Scrq        DATETIME,
  Bzq         VARCHAR(255),
  Dqsj        DATETIME,
  IsCancel    INTEGER DEFAULT 0,
  BackAmount  DECIMAL(18,6) DEFAULT 0,              -- quantity already returned
  BackIID     INTEGER,
  StorePrice  DECIMAL(18,6),                        -- price before discount
  TypeCode    VARCHAR(255) COLLATE NOCASE,
  Size        VARCHAR(255),
  HH          VARCHAR(255) COLLATE NOCASE,
  TM          VARCHAR(255) COLLATE NOCASE,
  Jffs        INTEGER,
  Jfbl        DECIMAL(18,6),
  Jf          DECIMAL(18,3),
  Tcfs        INTEGER,
  Tcbl        DECIMAL(18,6),
  TcMoney     DECIMAL(18,6),
  SortID      INTEGER,
  RegID       VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_billdetail_billno ON T_BillDetail (BillNO);
-- The stock sums read the quantity from the index alone.
CREATE INDEX ix_billdetail_product ON T_BillDetail (ProductID, Ck, Ph, IsCancel, Amount);
CREATE INDEX ix_billdetail_custid ON T_BillDetail (CustID, ProductID);
CREATE INDEX ix_billdetail_ndate ON T_BillDetail (NDate);

-- Sales-order heads.
CREATE TABLE T_Bill_Dd (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  ShowNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,                              -- quarter
  NDate        DATETIME,
  BillDate     DATETIME,
  SendDate     DATETIME,
  CustID       VARCHAR(50) COLLATE NOCASE,
  CustName     VARCHAR(50),
  Address      VARCHAR(50),
  SalesmanID   VARCHAR(50),                          -- holds the salesman's name
  SalesmanName VARCHAR(255),
  CarID        VARCHAR(255),
  PayType      VARCHAR(255) COLLATE NOCASE,
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  OrderNO      VARCHAR(255),
  Tel          VARCHAR(255),
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  Rem11        VARCHAR(255),
  Rem12        VARCHAR(255),
  Rem13        VARCHAR(255),
  Rem14        VARCHAR(255),
  Rem15        VARCHAR(255),
  BillNum      DECIMAL(18,6),
  BillMoney    DECIMAL(18,2),
  YsMoney      DECIMAL(18,2),
  Zk           DECIMAL(18,2),                        -- discount in tenths: 9 = pay 90 %, 0 = none
  ZkMoney      DECIMAL(18,2),
  YfMoney      DECIMAL(18,2),
  PayMoney     DECIMAL(18,2),
  QkMoney      DECIMAL(18,2),
  Sales        DECIMAL(18,2),
  PreArrears   DECIMAL(18,2),
  SumArrears   DECIMAL(18,2),
  Ck           VARCHAR(255),                         -- store name
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  BillStatus   VARCHAR(255),
  IsCheck      VARCHAR(255),
  IsPrint      VARCHAR(255),
  IsOK         INTEGER,                              -- NULL open, 1 complete
  EditStamp    INTEGER DEFAULT 0,                    -- raised by every save: a save loaded with an older one is refused
  RegID        VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE UNIQUE INDEX ux_billdd_billno ON T_Bill_Dd (BillNO);
CREATE INDEX ix_billdd_serial ON T_Bill_Dd (length(BillNO), BillNO);
CREATE INDEX ix_billdd_custid ON T_Bill_Dd (CustID, NDate);
CREATE INDEX ix_billdd_ndate ON T_Bill_Dd (NDate);
CREATE INDEX ix_billdd_period ON T_Bill_Dd (NYear, NMonth);
CREATE INDEX ix_billdd_senddate ON T_Bill_Dd (SendDate);

-- Sales-order lines.
CREATE TABLE T_BillDdDetail (
  IID         INTEGER NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  CustID      VARCHAR(255) COLLATE NOCASE,
  CustName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  ProductType VARCHAR(255),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),                        -- profit
  Rem         VARCHAR(255),
  Zk          DECIMAL(18,8),                        -- member price or discount (delivery), price factor (till)
  ZkMoney     DECIMAL(18,2),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  Sl          DECIMAL(18,2),                        -- tax rate
  Ph          VARCHAR(255) COLLATE NOCASE,          -- batch or serial number; '' = none
  Zl          DECIMAL(18,6),
  Zzl         DECIMAL(18,6),
  Js          INTEGER,
  Bzs         INTEGER,
  Ck          VARCHAR(255),                         -- store name
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6),
  RegID       VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_billdddetail_billno ON T_BillDdDetail (BillNO);
CREATE INDEX ix_billdddetail_product ON T_BillDdDetail (ProductID, Ck, Ph);
CREATE INDEX ix_billdddetail_custid ON T_BillDdDetail (CustID, ProductID);
CREATE INDEX ix_billdddetail_ndate ON T_BillDdDetail (NDate);

-- Quotation heads.
CREATE TABLE T_Bill_Bj (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  ShowNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,                              -- quarter
  NDate        DATETIME,
  BillDate     DATETIME,
  SendDate     DATETIME,
  CustID       VARCHAR(50) COLLATE NOCASE,
  CustName     VARCHAR(50),
  Address      VARCHAR(50),
  SalesmanID   VARCHAR(50),                          -- holds the salesman's name
  SalesmanName VARCHAR(255),
  CarID        VARCHAR(255),
  PayType      VARCHAR(255) COLLATE NOCASE,
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  OrderNO      VARCHAR(255),
  Tel          VARCHAR(255),
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  BillNum      DECIMAL(18,6),
  BillMoney    DECIMAL(18,2),
  Sales        DECIMAL(18,2),
  PreArrears   DECIMAL(18,2),
  SumArrears   DECIMAL(18,2),
  Ck           VARCHAR(255),                         -- store name
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  BillStatus   VARCHAR(255),
  IsCheck      VARCHAR(255),
  IsPrint      VARCHAR(255),
  EditStamp    INTEGER DEFAULT 0                     -- raised by every save: a save loaded with an older one is refused
);
CREATE UNIQUE INDEX ux_billbj_billno ON T_Bill_Bj (BillNO);
CREATE INDEX ix_billbj_serial ON T_Bill_Bj (length(BillNO), BillNO);
CREATE INDEX ix_billbj_custid ON T_Bill_Bj (CustID, NDate);
CREATE INDEX ix_billbj_ndate ON T_Bill_Bj (NDate);

-- Quotation lines; the last quoted price is read by customer and product.
CREATE TABLE T_BillBjDetail (
  IID         INTEGER NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  CustID      VARCHAR(255) COLLATE NOCASE,
  CustName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  ProductType VARCHAR(255),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),                        -- profit
  Rem         VARCHAR(255),
  Zk          DECIMAL(18,8),                        -- member price or discount (delivery), price factor (till)
  ZkMoney     DECIMAL(18,2),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  Sl          DECIMAL(18,2),                        -- tax rate
  Ph          VARCHAR(255) COLLATE NOCASE,          -- batch or serial number; '' = none
  Zl          DECIMAL(18,6),
  Zzl         DECIMAL(18,6),
  Js          INTEGER,
  Bzs         INTEGER,
  Ck          VARCHAR(255),                         -- store name
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6),
  CD          VARCHAR(255),
  Scrq        DATETIME,
  Bzq         VARCHAR(255),
  Dqsj        DATETIME
);
CREATE INDEX ix_billbjdetail_billno ON T_BillBjDetail (BillNO);
CREATE INDEX ix_billbjdetail_product ON T_BillBjDetail (ProductID, Ck, Ph);
CREATE INDEX ix_billbjdetail_custid ON T_BillBjDetail (CustID, ProductID, NDate);
CREATE INDEX ix_billbjdetail_ndate ON T_BillBjDetail (NDate);

-- Purchase heads (negative line quantities are returns to the supplier).
CREATE TABLE T_BillIn (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  ShowNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,
  NDate        DATETIME,
  BillDate     DATETIME,
  SendDate     DATETIME,
  SuppID       VARCHAR(50) COLLATE NOCASE,
  SuppName     VARCHAR(50),
  Address      VARCHAR(50),
  SalesmanID   VARCHAR(50),
  SalesmanName VARCHAR(255),
  CarID        VARCHAR(255),
  PayType      VARCHAR(255) COLLATE NOCASE,
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  Tel          VARCHAR(255),
  BillNum      DECIMAL(18,6),
  BillMoney    DECIMAL(18,2),
  YfMoney      DECIMAL(18,2),                        -- payable = BillMoney - YhMoney
  PayMoney     DECIMAL(18,2),
  YhMoney      DECIMAL(18,2),
  QkMoney      DECIMAL(18,2),
  Ck           VARCHAR(255),
  InBillNO     VARCHAR(255),                         -- supplier's own number
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  Rem11        VARCHAR(255),
  Rem12        VARCHAR(255),
  Rem13        VARCHAR(255),
  Rem14        VARCHAR(255),
  Rem15        VARCHAR(255),
  IsSk         VARCHAR(255),                         -- 未付款/已付款
  OrderNO      VARCHAR(255),
  BillStatus   VARCHAR(255),
  IsPrint      VARCHAR(255),
  IsCheck      VARCHAR(255),
  Sales        DECIMAL(18,2),
  PreArrears   DECIMAL(18,2),
  SumArrears   DECIMAL(18,2),
  EditStamp    INTEGER DEFAULT 0                     -- raised by every save: a save loaded with an older one is refused
);
CREATE UNIQUE INDEX ux_billin_billno ON T_BillIn (BillNO);
CREATE INDEX ix_billin_serial ON T_BillIn (length(BillNO), BillNO);
CREATE INDEX ix_billin_suppid ON T_BillIn (SuppID, NDate);
CREATE INDEX ix_billin_ndate ON T_BillIn (NDate);

-- Purchase lines.
CREATE TABLE T_BillInDetail (
  IID         INTEGER NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  SuppID      VARCHAR(255) COLLATE NOCASE,
  SuppName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  ProductType VARCHAR(255),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),                        -- profit
  Rem         VARCHAR(255),
  Zk          DECIMAL(18,8),                        -- member price or discount (delivery), price factor (till)
  ZkMoney     DECIMAL(18,2),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  Sl          DECIMAL(18,2),                        -- tax rate
  Ph          VARCHAR(255) COLLATE NOCASE,          -- batch or serial number; '' = none
  Zl          DECIMAL(18,6),
  Zzl         DECIMAL(18,6),
  Js          INTEGER,
  Bzs         INTEGER,
  Ck          VARCHAR(255),                         -- store name
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6),
  CD          VARCHAR(255),
  Scrq        DATETIME,
  Bzq         VARCHAR(255),
  Dqsj        DATETIME,
  Size        VARCHAR(255),
  RegID       VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_billindetail_billno ON T_BillInDetail (BillNO);
CREATE INDEX ix_billindetail_product ON T_BillInDetail (ProductID, Ck, Ph, Amount);
CREATE INDEX ix_billindetail_suppid ON T_BillInDetail (SuppID, ProductID);
CREATE INDEX ix_billindetail_ndate ON T_BillInDetail (NDate);

-- Supplier payments (insert only).
CREATE TABLE T_BillInPay (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,          -- FK + yyyymm + serial
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,
  NDate        DATETIME,
  BillDate     DATETIME,
  SuppID       VARCHAR(50) COLLATE NOCASE,
  SuppName     VARCHAR(50),
  Address      VARCHAR(50),
  SalesmanName VARCHAR(255),
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  Tel          VARCHAR(255),
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  PayMoney     DECIMAL(18,2),
  Rem          VARCHAR(255)
);
CREATE UNIQUE INDEX ux_billinpay_billno ON T_BillInPay (BillNO);
CREATE INDEX ix_billinpay_serial ON T_BillInPay (length(BillNO), BillNO);
CREATE INDEX ix_billinpay_suppid ON T_BillInPay (SuppID, NDate);
CREATE INDEX ix_billinpay_ndate ON T_BillInPay (NDate);

-- Customer receipts, till payments and cash rows.
CREATE TABLE T_BillOutPay (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,          -- receipt SK + yyyymm + serial; till: the sale's number
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,
  NDate        DATETIME,
  BillDate     DATETIME,
  CustID       VARCHAR(50) COLLATE NOCASE,           -- '0' = no member
  CustName     VARCHAR(50),
  Address      VARCHAR(50),
  Tel          VARCHAR(255),
  LinkMan      VARCHAR(255),
  SalesmanName VARCHAR(255),
  PayTypeName  VARCHAR(255),
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  PayMoney     DECIMAL(18,2),
  Rem          VARCHAR(255),
  PayBillNO    VARCHAR(255),                         -- cheque number
  PayBillDate  VARCHAR(255),                         -- cheque date, ISO text
  Bank         VARCHAR(255),
  InvBillNO    VARCHAR(255),
  InvMoney     DECIMAL(18,2),
  Xj           DECIMAL(18,2),
  PayXj        DECIMAL(18,2),
  Zl           DECIMAL(18,2),
  Yhk          DECIMAL(18,2),
  Hyk          DECIMAL(18,2),
  Yhq          DECIMAL(18,2),
  Wxzf         DECIMAL(18,2),
  Zfbzf        DECIMAL(18,2),
  Qtzffs       VARCHAR(255),
  Qtzfje       DECIMAL(18,2),
  Zje          DECIMAL(18,2),
  Ml           DECIMAL(18,2),
  Yfje         DECIMAL(18,2),
  Ck           VARCHAR(255),
  Zh           VARCHAR(255),
  RegID        VARCHAR(50) COLLATE NOCASE,           -- shop key of the networked edition; NULL here
  PayFlag      INTEGER,                              -- networked: 0 sale, 1 cash in, 2 cash out, 3 hand-in
  IsEndDay     INTEGER DEFAULT 0,
  EndDayTime   DATETIME,
  deptname     VARCHAR(255),
  depttel      VARCHAR(255),
  deptaddress  VARCHAR(255),
  billstatus   VARCHAR(255),
  isprint      VARCHAR(255),
  sendbillno   VARCHAR(255)
);
CREATE INDEX ix_billoutpay_billno ON T_BillOutPay (BillNO);
CREATE INDEX ix_billoutpay_serial ON T_BillOutPay (length(BillNO), BillNO);
CREATE INDEX ix_billoutpay_custid ON T_BillOutPay (CustID, NDate);
CREATE INDEX ix_billoutpay_ndate ON T_BillOutPay (NDate);
CREATE INDEX ix_billoutpay_billdate ON T_BillOutPay (BillDate);

-- Sales invoices (insert only; invoice numbers may repeat).
CREATE TABLE T_BillOutFp (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,
  NDate        DATETIME,
  BillDate     DATETIME,
  CustID       VARCHAR(50) COLLATE NOCASE,
  CustName     VARCHAR(50),
  Address      VARCHAR(50),
  SalesmanName VARCHAR(255),
  LinkMan      VARCHAR(255),
  Tel          VARCHAR(255),
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  PayMoney     DECIMAL(18,2),
  Rem          VARCHAR(255)
);
CREATE INDEX ux_billoutfp_billno ON T_BillOutFp (BillNO);
CREATE INDEX ix_billoutfp_custid ON T_BillOutFp (CustID, NDate);
CREATE INDEX ix_billoutfp_ndate ON T_BillOutFp (NDate);

-- Transfer heads.
CREATE TABLE T_BillDb (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  ShowNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,
  NDate        DATETIME,
  BillDate     DATETIME,
  SendDate     DATETIME,
  InBillNO     VARCHAR(255),
  SuppID       VARCHAR(50) COLLATE NOCASE,
  SuppName     VARCHAR(50),
  Address      VARCHAR(255),
  SalesmanID   VARCHAR(50),
  SalesmanName VARCHAR(255),
  CarID        VARCHAR(255),
  PayType      VARCHAR(255) COLLATE NOCASE,
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  OrderNO      VARCHAR(255),
  Tel          VARCHAR(255),
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  BillNum      DECIMAL(18,6),
  BillMoney    DECIMAL(18,2),
  PayMoney     DECIMAL(18,2),
  YfMoney      DECIMAL(18,2),
  YhMoney      DECIMAL(18,2),
  QkMoney      DECIMAL(18,2),
  Sales        DECIMAL(18,2),
  PreArrears   DECIMAL(18,2),
  SumArrears   DECIMAL(18,2),
  Ck           VARCHAR(255),                         -- the store
  Drck         VARCHAR(255),                         -- receiving store
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  BillStatus   VARCHAR(255),
  IsCheck      VARCHAR(255),
  IsPrint      VARCHAR(255),
  EditStamp    INTEGER DEFAULT 0                     -- raised by every save: a save loaded with an older one is refused
);
CREATE UNIQUE INDEX ux_billdb_billno ON T_BillDb (BillNO);
CREATE INDEX ix_billdb_serial ON T_BillDb (length(BillNO), BillNO);
CREATE INDEX ix_billdb_ndate ON T_BillDb (NDate);

-- Transfer lines.
CREATE TABLE T_BillDbDetail (
  IID         INTEGER NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  Ck          VARCHAR(255),
  Drck        VARCHAR(255),                         -- receiving store
  SuppID      VARCHAR(255) COLLATE NOCASE,
  SuppName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  Ph          VARCHAR(255) COLLATE NOCASE,
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),
  Zk          DECIMAL(18,8),
  ZkMoney     DECIMAL(18,2),
  Sl          DECIMAL(18,2),
  Zl          DECIMAL(18,6),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Js          INTEGER,
  Bzs         INTEGER,
  Rem         VARCHAR(255),
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6),
  RegID       VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_billdbdetail_billno ON T_BillDbDetail (BillNO);
CREATE INDEX ix_billdbdetail_product ON T_BillDbDetail (ProductID, Ck, Ph, Amount);
CREATE INDEX ix_billdbdetail_product_to ON T_BillDbDetail (ProductID, Drck, Ph, Amount);
CREATE INDEX ix_billdbdetail_ndate ON T_BillDbDetail (NDate);

-- Loss and overflow heads.
CREATE TABLE T_BillSy (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  ShowNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,
  NDate        DATETIME,
  BillDate     DATETIME,
  SendDate     DATETIME,
  InBillNO     VARCHAR(255),
  SuppID       VARCHAR(50) COLLATE NOCASE,
  SuppName     VARCHAR(50),
  Address      VARCHAR(255),
  SalesmanID   VARCHAR(50),
  SalesmanName VARCHAR(255),
  CarID        VARCHAR(255),
  PayType      VARCHAR(255) COLLATE NOCASE,
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  OrderNO      VARCHAR(255),
  Tel          VARCHAR(255),
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  BillNum      DECIMAL(18,6),
  BillMoney    DECIMAL(18,2),
  PayMoney     DECIMAL(18,2),
  YfMoney      DECIMAL(18,2),
  YhMoney      DECIMAL(18,2),
  QkMoney      DECIMAL(18,2),
  Sales        DECIMAL(18,2),
  PreArrears   DECIMAL(18,2),
  SumArrears   DECIMAL(18,2),
  Ck           VARCHAR(255),                         -- the store
  Sylx         VARCHAR(255),                         -- 报损/报溢
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  BillStatus   VARCHAR(255),
  IsCheck      VARCHAR(255),
  IsPrint      VARCHAR(255),
  EditStamp    INTEGER DEFAULT 0                     -- raised by every save: a save loaded with an older one is refused
);
CREATE UNIQUE INDEX ux_billsy_billno ON T_BillSy (BillNO);
CREATE INDEX ix_billsy_serial ON T_BillSy (length(BillNO), BillNO);
CREATE INDEX ix_billsy_ndate ON T_BillSy (NDate);

-- Loss and overflow lines (Drck holds the loss type).
CREATE TABLE T_BillSyDetail (
  IID         INTEGER NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  Ck          VARCHAR(255),
  Drck        VARCHAR(255),                         -- the head's Sylx
  SuppID      VARCHAR(255) COLLATE NOCASE,
  SuppName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  Ph          VARCHAR(255) COLLATE NOCASE,
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),
  Zk          DECIMAL(18,8),
  ZkMoney     DECIMAL(18,2),
  Sl          DECIMAL(18,2),
  Zl          DECIMAL(18,6),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Js          INTEGER,
  Bzs         INTEGER,
  Rem         VARCHAR(255),
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6)
);
CREATE INDEX ix_billsydetail_billno ON T_BillSyDetail (BillNO);
CREATE INDEX ix_billsydetail_product ON T_BillSyDetail (ProductID, Ck, Ph, Amount);
CREATE INDEX ix_billsydetail_ndate ON T_BillSyDetail (NDate);

-- Stocktaking heads.
CREATE TABLE T_BillPd (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  ShowNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,
  NDate        DATETIME,
  BillDate     DATETIME,
  SendDate     DATETIME,
  InBillNO     VARCHAR(255),
  SuppID       VARCHAR(50) COLLATE NOCASE,
  SuppName     VARCHAR(50),
  Address      VARCHAR(255),
  SalesmanID   VARCHAR(50),
  SalesmanName VARCHAR(255),
  CarID        VARCHAR(255),
  PayType      VARCHAR(255) COLLATE NOCASE,
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  OrderNO      VARCHAR(255),
  Tel          VARCHAR(255),
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  BillNum      DECIMAL(18,6),
  BillMoney    DECIMAL(18,2),
  PayMoney     DECIMAL(18,2),
  YfMoney      DECIMAL(18,2),
  YhMoney      DECIMAL(18,2),
  QkMoney      DECIMAL(18,2),
  Sales        DECIMAL(18,2),
  PreArrears   DECIMAL(18,2),
  SumArrears   DECIMAL(18,2),
  Ck           VARCHAR(255),                         -- the store
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  BillStatus   VARCHAR(255),
  IsCheck      VARCHAR(255),
  IsPrint      VARCHAR(255),
  EditStamp    INTEGER DEFAULT 0                     -- raised by every save: a save loaded with an older one is refused
);
CREATE UNIQUE INDEX ux_billpd_billno ON T_BillPd (BillNO);
CREATE INDEX ix_billpd_serial ON T_BillPd (length(BillNO), BillNO);
CREATE INDEX ix_billpd_ndate ON T_BillPd (NDate);

-- Stocktaking lines (Amount = PdAmount - AccAmount).
CREATE TABLE T_BillPdDetail (
  IID         INTEGER NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  Ck          VARCHAR(255),
  Drck        VARCHAR(255),                         -- receiving store
  SuppID      VARCHAR(255) COLLATE NOCASE,
  SuppName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  Ph          VARCHAR(255) COLLATE NOCASE,
  AccAmount   DECIMAL(18,6),                        -- book quantity
  PdAmount    DECIMAL(18,6),                        -- counted
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),
  Zk          DECIMAL(18,8),
  ZkMoney     DECIMAL(18,2),
  Sl          DECIMAL(18,2),
  Zl          DECIMAL(18,6),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Js          INTEGER,
  Bzs         INTEGER,
  Rem         VARCHAR(255),
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6),
  RegID       VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_billpddetail_billno ON T_BillPdDetail (BillNO);
CREATE INDEX ix_billpddetail_product ON T_BillPdDetail (ProductID, Ck, Ph, Amount);
CREATE INDEX ix_billpddetail_ndate ON T_BillPdDetail (NDate);

-- Courier waybills (at most one per delivery note).
CREATE TABLE T_Bill_Exp (
  IID           INTEGER NOT NULL PRIMARY KEY,         -- assigned by the database
  SendBillID    INTEGER,                              -- T_Bill.IID
  BillType      VARCHAR(100),                         -- waybill template name
  BillNO        VARCHAR(40) COLLATE NOCASE,           -- courier number
  NDate         DATETIME,
  Maker         VARCHAR(50),
  IsPrint       VARCHAR(50),
  Start         VARCHAR(50),
  Target        VARCHAR(50),
  Rec_Code      VARCHAR(100) COLLATE NOCASE,
  Rec_Name      VARCHAR(100),
  Rec_Unit      VARCHAR(150),
  rec_country   VARCHAR(100),
  Rec_Province  VARCHAR(50),
  Rec_City      VARCHAR(20),
  Rec_Town      VARCHAR(50),
  Rec_Address   VARCHAR(255),
  Rec_Phone     VARCHAR(50),
  Rec_Tel       VARCHAR(50),
  Rec_ZipCode   VARCHAR(50),
  Goods         VARCHAR(200),
  Packs         VARCHAR(50),
  Weight        VARCHAR(50),
  Volume        VARCHAR(50),
  Send_Name     VARCHAR(50),
  Send_Unit     VARCHAR(150),
  send_country  VARCHAR(100),
  Send_Province VARCHAR(50),
  Send_City     VARCHAR(50),
  Send_Town     VARCHAR(50),
  Send_Address  VARCHAR(255),
  Send_Phone    VARCHAR(50),
  Send_Tel      VARCHAR(50),
  Send_ZipCode  VARCHAR(50),
  Send_Time     VARCHAR(40),
  Send_Code     VARCHAR(50),
  Send_Sign     VARCHAR(40),
  IsSign        VARCHAR(255),
  Sign_Time     VARCHAR(255),
  Rem           VARCHAR(255),
  return_no     VARCHAR(50),
  accno         VARCHAR(50),
  fee           VARCHAR(100),
  bjfee         VARCHAR(100),
  bjmoney       VARCHAR(100),
  urgent        VARCHAR(100),
  bagging       VARCHAR(100),
  otherfee      VARCHAR(100),
  totalfee      VARCHAR(100),
  AgenFee       VARCHAR(50),
  AgenFeeCn     VARCHAR(50),
  rec_mail      VARCHAR(100),
  rec_qq        VARCHAR(100),
  rec_ww        VARCHAR(100),
  rec_msn       VARCHAR(100),
  rec_worker    VARCHAR(50),
  rem01         VARCHAR(100),
  rem02         VARCHAR(100),
  rem03         VARCHAR(100),
  rem04         VARCHAR(100),
  rem05         VARCHAR(100),
  rem06         VARCHAR(100),
  rem07         VARCHAR(255),
  rem08         VARCHAR(255),
  rem09         VARCHAR(255),
  rem10         VARCHAR(255),
  check01       VARCHAR(255),
  check02       VARCHAR(255),
  check03       VARCHAR(255),
  check04       VARCHAR(255),
  check05       VARCHAR(255),
  check06       VARCHAR(255),
  check07       VARCHAR(255),
  check08       VARCHAR(255),
  check09       VARCHAR(255),
  check10       VARCHAR(255)
);
CREATE INDEX ix_billexp_sendbill ON T_Bill_Exp (SendBillID);
CREATE INDEX ix_billexp_billno ON T_Bill_Exp (BillNO);
CREATE INDEX ix_billexp_ndate ON T_Bill_Exp (NDate);

-- SMS templates.
CREATE TABLE T_Sys_MsgMode (
  IID     INTEGER NOT NULL PRIMARY KEY,
  MsgText VARCHAR(255)
);

-- Member card top-ups.
CREATE TABLE T_Recharge (
  IID        INTEGER NOT NULL PRIMARY KEY,         -- networked edition: assigned by the database
  NDate      DATETIME DEFAULT CURRENT_TIMESTAMP,
  CustID     VARCHAR(50) COLLATE NOCASE,
  CustName   VARCHAR(50),
  PreMoney   DECIMAL(18,2),
  CzMoney    DECIMAL(18,2),                        -- paid in
  ZsMoney    DECIMAL(18,2),                        -- bonus
  YeMoney    DECIMAL(18,2),
  Rem        VARCHAR(50),
  RcdName    VARCHAR(255) COLLATE NOCASE,
  RcdMan     VARCHAR(255) COLLATE NOCASE,
  RegID      VARCHAR(50) COLLATE NOCASE,           -- shop key of the networked edition; NULL here
  IsEndDay   INTEGER DEFAULT 0,
  EndDayTime DATETIME
);
CREATE INDEX ix_recharge_custid ON T_Recharge (CustID, NDate);
CREATE INDEX ix_recharge_ndate ON T_Recharge (NDate);

-- Member points changes.
CREATE TABLE T_Cust_Jf (
  IID      INTEGER NOT NULL PRIMARY KEY,         -- networked edition: assigned by the database
  NDate    DATETIME DEFAULT CURRENT_TIMESTAMP,
  CustID   VARCHAR(50) COLLATE NOCASE,
  CustName VARCHAR(50),
  Jf       DECIMAL(18,2),                        -- signed change
  Rem      VARCHAR(255),
  RcdName  VARCHAR(255) COLLATE NOCASE,
  RegID    VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_custjf_custid ON T_Cust_Jf (CustID, NDate);

-- Shift handovers (networked edition).
CREATE TABLE T_UserAccount (
  IID         INTEGER NOT NULL PRIMARY KEY,         -- assigned by the database
  RegID       VARCHAR(50) COLLATE NOCASE,           -- shop key of the networked edition; NULL here
  UserID      VARCHAR(50) COLLATE NOCASE,
  UserName    VARCHAR(50) COLLATE NOCASE,
  NDate       DATETIME,
  Zh          VARCHAR(255),                         -- account
  PreMoney    DECIMAL(18,2),
  InMoney     DECIMAL(18,2),
  OutMoney    DECIMAL(18,2),
  Cash        DECIMAL(18,2),
  TotalMoney  DECIMAL(18,2),
  SubmitMoney DECIMAL(18,2),
  Balance     DECIMAL(18,2)
);
CREATE INDEX ix_useraccount_user ON T_UserAccount (UserID, NDate);

-- A shop's daily income (Kind 1) and expenses (Kind 2) outside its sales
-- (networked edition). A cash entry has its drawer movement in
-- T_BillOutPay under CashBillNO; the account book stays the handover's.
CREATE TABLE T_DailyBook (
  IID        INTEGER NOT NULL PRIMARY KEY,
  RegID      VARCHAR(50) COLLATE NOCASE,              -- shop key of the networked edition; NULL here
  Kind       INTEGER,
  NDate      DATETIME,
  ItemName   VARCHAR(50),
  Money      DECIMAL(18,2),
  PayType    VARCHAR(50),
  Ck         VARCHAR(50) COLLATE NOCASE,              -- store
  Handler    VARCHAR(50),
  Rem        VARCHAR(255),
  CashBillNO VARCHAR(50) COLLATE NOCASE,
  RcdMan     VARCHAR(50),
  RcdDate    DATETIME
);
CREATE INDEX ix_dailybook_date ON T_DailyBook (Kind, NDate);

-- A shop's salary sheet of a month, one row per salesman (networked edition).
CREATE TABLE T_Salary (
  IID          INTEGER NOT NULL PRIMARY KEY,
  RegID        VARCHAR(50) COLLATE NOCASE,            -- shop key of the networked edition; NULL here
  NYear        INTEGER,
  NMonth       INTEGER,
  SalesmanID   VARCHAR(50) COLLATE NOCASE,            -- the salesman's code
  SalesmanName VARCHAR(50),
  BasePay      DECIMAL(18,2),
  Deduction    DECIMAL(18,2),
  Commission   DECIMAL(18,2),
  NetPay       DECIMAL(18,2),
  Rem          VARCHAR(255),
  RcdMan       VARCHAR(50),
  SaveDate     DATETIME
);
CREATE UNIQUE INDEX ux_salary_month ON T_Salary (NYear, NMonth, SalesmanID);

-- Serial-number exchanges (networked edition).
CREATE TABLE T_Bill_Hh (
  IID             INTEGER NOT NULL PRIMARY KEY,         -- assigned by the database
  BillNO          VARCHAR(255) COLLATE NOCASE,
  NDate           DATETIME,
  SellBillNO      VARCHAR(255) COLLATE NOCASE,
  ProductID       VARCHAR(50) COLLATE NOCASE,
  ProductName     VARCHAR(255),
  Gg              VARCHAR(255),
  Ph              VARCHAR(255) COLLATE NOCASE,
  Ys              VARCHAR(255),
  Size            VARCHAR(255),
  New_ProductID   VARCHAR(50) COLLATE NOCASE,
  New_ProductName VARCHAR(255),
  New_Gg          VARCHAR(255),
  New_Ph          VARCHAR(255) COLLATE NOCASE,
  New_Ys          VARCHAR(255),
  New_Size        VARCHAR(255),
  RcdName         VARCHAR(255) COLLATE NOCASE,
  RegID           VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_billhh_billno ON T_Bill_Hh (BillNO);
CREATE INDEX ix_billhh_ph ON T_Bill_Hh (Ph);

-- Repair-order heads (networked edition; key is a GUID text).
CREATE TABLE T_Bill_Wx (
  IID           VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
  BillNO        VARCHAR(255) COLLATE NOCASE,
  ShowNO        VARCHAR(255) COLLATE NOCASE,
  NYear         INTEGER,
  NMonth        INTEGER,
  Jd            INTEGER,                              -- quarter
  NDate         DATETIME,
  BillDate      DATETIME,
  SendDate      DATETIME,
  CustID        VARCHAR(50) COLLATE NOCASE,
  CustName      VARCHAR(50),
  Address       VARCHAR(150),
  SalesmanID    VARCHAR(50),                          -- holds the salesman's name
  SalesmanName  VARCHAR(255),
  CarID         VARCHAR(255),
  PayType       VARCHAR(255) COLLATE NOCASE,
  PayTypeName   VARCHAR(255),
  LinkMan       VARCHAR(255),
  OrderNO       VARCHAR(255),
  Tel           VARCHAR(255),
  Rem           VARCHAR(255),
  Rem1          VARCHAR(255),
  Rem2          VARCHAR(255),
  Rem3          VARCHAR(255),
  Rem4          VARCHAR(255),
  Rem5          VARCHAR(255),
  Rem6          VARCHAR(255),
  Rem7          VARCHAR(255),
  Rem8          VARCHAR(255),
  Rem9          VARCHAR(255),
  Rem10         VARCHAR(255),
  Rem11         VARCHAR(255),
  Rem12         VARCHAR(255),
  Rem13         VARCHAR(255),
  Rem14         VARCHAR(255),
  Rem15         VARCHAR(255),
  BillNum       DECIMAL(18,6),
  BillMoney     DECIMAL(18,2),
  YsMoney       DECIMAL(18,2),
  Zk            DECIMAL(18,2),                        -- discount in tenths: 9 = pay 90 %, 0 = none
  ZkMoney       DECIMAL(18,2),
  YfMoney       DECIMAL(18,2),
  PayMoney      DECIMAL(18,2),
  QkMoney       DECIMAL(18,2),
  Sales         DECIMAL(18,2),
  PreArrears    DECIMAL(18,2),
  SumArrears    DECIMAL(18,2),
  Ck            VARCHAR(255),                         -- store name
  RcdMan        VARCHAR(255) COLLATE NOCASE,
  BillStatus    VARCHAR(255),
  IsCheck       VARCHAR(255),
  IsSk          VARCHAR(255),
  IsPrint       VARCHAR(255),
  CheckMan      VARCHAR(255),
  ScType        VARCHAR(50),
  Config        VARCHAR(50),
  ReturnFactory VARCHAR(50),
  ReceFactory   VARCHAR(50),
  EditStamp    INTEGER DEFAULT 0,                    -- raised by every save: a save loaded with an older one is refused
  RegID         VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE UNIQUE INDEX ux_billwx_billno ON T_Bill_Wx (BillNO);
CREATE INDEX ix_billwx_serial ON T_Bill_Wx (length(BillNO), BillNO);
CREATE INDEX ix_billwx_custid ON T_Bill_Wx (CustID, NDate);
CREATE INDEX ix_billwx_ndate ON T_Bill_Wx (NDate);
CREATE INDEX ix_billwx_orderno ON T_Bill_Wx (OrderNO);

-- Repair-order lines (networked edition).
CREATE TABLE T_BillWxDetail (
  IID         VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  CustID      VARCHAR(255) COLLATE NOCASE,
  CustName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  ProductType VARCHAR(255),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),                        -- profit
  Rem         VARCHAR(255),
  Zk          DECIMAL(18,8),                        -- member price or discount (delivery), price factor (till)
  ZkMoney     DECIMAL(18,2),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  Sl          DECIMAL(18,2),                        -- tax rate
  Ph          VARCHAR(255) COLLATE NOCASE,          -- batch or serial number; '' = none
  Zl          DECIMAL(18,6),
  Zzl         DECIMAL(18,6),
  Js          INTEGER,
  Bzs         INTEGER,
  Ck          VARCHAR(255),                         -- store name
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6),
  Size        VARCHAR(50),
  scs         VARCHAR(50),
  bzq         VARCHAR(50),
  scrq        DATETIME,
  dqrq        DATETIME,
  SortID      INTEGER,
  RegID       VARCHAR(50) COLLATE NOCASE,           -- shop key of the networked edition; NULL here
  RcdMan      VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX ix_billwxdetail_billno ON T_BillWxDetail (BillNO);
CREATE INDEX ix_billwxdetail_product ON T_BillWxDetail (ProductID, Ck, Ph);
CREATE INDEX ix_billwxdetail_custid ON T_BillWxDetail (CustID, ProductID);
CREATE INDEX ix_billwxdetail_ndate ON T_BillWxDetail (NDate);

-- Production-order heads (networked edition).
CREATE TABLE t_bill_sc (
  IID          INTEGER NOT NULL PRIMARY KEY,
  BillNO       VARCHAR(255) COLLATE NOCASE,
  ShowNO       VARCHAR(255) COLLATE NOCASE,
  NYear        INTEGER,
  NMonth       INTEGER,
  Jd           INTEGER,                              -- quarter
  NDate        DATETIME,
  BillDate     DATETIME,
  SendDate     DATETIME,
  CustID       VARCHAR(50) COLLATE NOCASE,
  CustName     VARCHAR(50),
  Address      VARCHAR(50),
  SalesmanID   VARCHAR(50),                          -- holds the salesman's name
  SalesmanName VARCHAR(255),
  CarID        VARCHAR(255),
  PayType      VARCHAR(255) COLLATE NOCASE,
  PayTypeName  VARCHAR(255),
  LinkMan      VARCHAR(255),
  OrderNO      VARCHAR(255),
  Tel          VARCHAR(255),
  Rem          VARCHAR(255),
  Rem1         VARCHAR(255),
  Rem2         VARCHAR(255),
  Rem3         VARCHAR(255),
  Rem4         VARCHAR(255),
  Rem5         VARCHAR(255),
  Rem6         VARCHAR(255),
  Rem7         VARCHAR(255),
  Rem8         VARCHAR(255),
  Rem9         VARCHAR(255),
  Rem10        VARCHAR(255),
  Rem11        VARCHAR(255),
  Rem12        VARCHAR(255),
  Rem13        VARCHAR(255),
  Rem14        VARCHAR(255),
  Rem15        VARCHAR(255),
  BillNum      DECIMAL(18,6),
  BillMoney    DECIMAL(18,2),
  YsMoney      DECIMAL(18,2),
  Zk           DECIMAL(18,2),                        -- discount in tenths: 9 = pay 90 %, 0 = none
  ZkMoney      DECIMAL(18,2),
  YfMoney      DECIMAL(18,2),
  PayMoney     DECIMAL(18,2),
  QkMoney      DECIMAL(18,2),
  Sales        DECIMAL(18,2),
  PreArrears   DECIMAL(18,2),
  SumArrears   DECIMAL(18,2),
  Ck           VARCHAR(255),                         -- store name
  RcdMan       VARCHAR(255) COLLATE NOCASE,
  BillStatus   VARCHAR(255),
  IsCheck      VARCHAR(255),
  IsSk         VARCHAR(255),
  IsPrint      VARCHAR(255),
  CheckMan     VARCHAR(255),
  RegID        VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE UNIQUE INDEX ux_billsc_billno ON t_bill_sc (BillNO);
CREATE INDEX ix_billsc_serial ON t_bill_sc (length(BillNO), BillNO);
CREATE INDEX ix_billsc_custid ON t_bill_sc (CustID, NDate);
CREATE INDEX ix_billsc_ndate ON t_bill_sc (NDate);

-- Production-order lines (networked edition).
CREATE TABLE t_billscdetail (
  IID         INTEGER NOT NULL PRIMARY KEY,
  BillNO      VARCHAR(255) COLLATE NOCASE,
  NDate       DATETIME,
  CustID      VARCHAR(255) COLLATE NOCASE,
  CustName    VARCHAR(255),
  SalesmanID  VARCHAR(255),
  ProductID   VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(50),
  ProductType VARCHAR(255),
  GG          VARCHAR(50),
  Unit        VARCHAR(50),
  GoodsLength DECIMAL(18,5),
  GoodsWidth  DECIMAL(18,5),
  GoodsHeigth DECIMAL(18,5),
  GoodsArea   DECIMAL(18,5),
  Amount      DECIMAL(18,6),
  Price       DECIMAL(18,6),
  InPrice     DECIMAL(18,6),
  InMoney     DECIMAL(18,2),
  BillMoney   DECIMAL(18,2),
  Lr          DECIMAL(18,2),                        -- profit
  Rem         VARCHAR(255),
  Zk          DECIMAL(18,8),                        -- member price or discount (delivery), price factor (till)
  ZkMoney     DECIMAL(18,2),
  Bz          VARCHAR(255),
  Ys          VARCHAR(255),
  Sl          DECIMAL(18,2),                        -- tax rate
  Ph          VARCHAR(255) COLLATE NOCASE,          -- batch or serial number; '' = none
  Zl          DECIMAL(18,6),
  Zzl         DECIMAL(18,6),
  Js          INTEGER,
  Bzs         INTEGER,
  Ck          VARCHAR(255),                         -- store name
  Rem1        VARCHAR(255),
  Rem2        VARCHAR(255),
  Rem3        VARCHAR(255),
  Rem4        VARCHAR(255),
  Rem5        VARCHAR(255),
  Rem6        VARCHAR(255),
  Rem7        VARCHAR(255),
  Rem8        VARCHAR(255),
  Rem9        VARCHAR(255),
  Rem10       VARCHAR(255),
  Rem11       DECIMAL(18,6),
  Rem12       DECIMAL(18,6),
  Rem13       DECIMAL(18,6),
  Rem14       DECIMAL(18,6),
  Rem15       DECIMAL(18,6),
  Rem16       DECIMAL(18,6),
  Rem17       DECIMAL(18,6),
  Rem18       DECIMAL(18,6),
  Rem19       DECIMAL(18,6),
  Rem20       DECIMAL(18,6),
  SortID      INTEGER,
  RegID       VARCHAR(50) COLLATE NOCASE            -- shop key of the networked edition; NULL here
);
CREATE INDEX ix_billscdetail_billno ON t_billscdetail (BillNO);
CREATE INDEX ix_billscdetail_product ON t_billscdetail (ProductID, Ck, Ph);
CREATE INDEX ix_billscdetail_custid ON t_billscdetail (CustID, ProductID);
CREATE INDEX ix_billscdetail_ndate ON t_billscdetail (NDate);

-- Shape of the upgrade list layout; no program reads or writes it.
CREATE TABLE T_Sys_UpGrade (
  Url      VARCHAR(200),
  FileName VARCHAR(50),
  FilePath VARCHAR(50),
  Ver      VARCHAR(20)
);

-- Kept stock balances: the quantity of a store, product and batch ('' =
-- every batch) over the lines dated before KeptDate, the start of a month.
-- Written and cleared by the stock rebuild only; a connect creates the table
-- and its line indexes in a database made before it existed.
CREATE TABLE T_StoreKept (
  Ck       VARCHAR(255),
  PID      VARCHAR(50) COLLATE NOCASE,
  Ph       VARCHAR(255) COLLATE NOCASE,
  KeptDate DATETIME,
  Amount   DECIMAL(18,6)
);
CREATE UNIQUE INDEX ux_storekept_key ON T_StoreKept (PID, Ck, Ph, KeptDate);
-- The movements of a key since a kept balance, read from the index alone.
CREATE INDEX ix_billdetail_product_date ON T_BillDetail (ProductID, Ck, NDate, Ph, IsCancel, Amount);
CREATE INDEX ix_billindetail_product_date ON T_BillInDetail (ProductID, Ck, NDate, Ph, Amount);
CREATE INDEX ix_billdbdetail_product_date ON T_BillDbDetail (ProductID, Ck, NDate, Ph, Amount);
CREATE INDEX ix_billdbdetail_product_to_date ON T_BillDbDetail (ProductID, Drck, NDate, Ph, Amount);
CREATE INDEX ix_billsydetail_product_date ON T_BillSyDetail (ProductID, Ck, NDate, Ph, Amount);
CREATE INDEX ix_billpddetail_product_date ON T_BillPdDetail (ProductID, Ck, NDate, Ph, Amount);

-- Kept partner totals: a customer's (Side 'C') or supplier's ('S') totals
-- over the documents and payments dated before KeptDate, the start of a
-- month: notes or purchases, what is due on them, paid with them, receipts
-- or payments, invoices. Written and cleared by the totals rebuild only.
CREATE TABLE T_PartnerKept (
  Side         VARCHAR(1),
  Code         VARCHAR(50) COLLATE NOCASE,
  KeptDate     DATETIME,
  SellNum      INTEGER,
  SellMoney    DECIMAL(18,2),
  PayMoney     DECIMAL(18,2),
  ReceiptMoney DECIMAL(18,2),
  FpMoney      DECIMAL(18,2)
);
CREATE UNIQUE INDEX ux_partnerkept_key ON T_PartnerKept (Code, Side, KeptDate);
