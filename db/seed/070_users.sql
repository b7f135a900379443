-- The administrator. Row 0 is hidden from the user list, so it can be neither
-- edited nor deleted there. The password is stored only as an Argon2id hash
-- of the installation's initial password (see db/README.md).

INSERT INTO T_User (IID, LoginID, UserName, Pwd, Tel, DeptID, IsCancel) VALUES
  ('0', 'admin', 'admin', '$argon2id$v=19$m=65536,t=2,p=1$OR/3J7sEXvXov50fnMvAjw$6rmzT07xZ1qpaDXEhN4IMhd7zOKoklT5DzfbsIf9Oyc', '', '管理部', 0);
