-- Two demo accounts of the demo firm's salesmen and two roles. The accounts
-- start with the installation's initial password (db/README.md), stored as
-- Argon2id hashes; the rights were ticked through their roles.

INSERT INTO T_Role (IID, RoleID, RoleName) VALUES
  ('01', '01', '销售员'),
  ('02', '02', '仓库管理员');

INSERT INTO t_sys_role_right (IID, RoleID, RoleName, RightID, RightName) VALUES
  ('01100101', '01', '销售员', '100101', '运行'),
  ('01100104', '01', '销售员', '100104', '查看金额'),
  ('01100201', '01', '销售员', '100201', '运行'),
  ('01500201', '01', '销售员', '500201', '运行'),
  ('01991001', '01', '销售员', '991001', '运行'),
  ('02100901', '02', '仓库管理员', '100901', '运行'),
  ('02300101', '02', '仓库管理员', '300101', '运行'),
  ('02300201', '02', '仓库管理员', '300201', '运行'),
  ('02300301', '02', '仓库管理员', '300301', '运行'),
  ('02500101', '02', '仓库管理员', '500101', '运行'),
  ('02991001', '02', '仓库管理员', '991001', '运行');

INSERT INTO T_User (IID, LoginID, UserName, Pwd, Tel, DeptID, IsCancel) VALUES
  ('1', 'wjg', '王建国', '$argon2id$v=19$m=65536,t=2,p=1$8p87qYU9xgmGt3IcoWyDkA$dv9ojhV6eIDFNVVrsTRuqwG0BtrZ0fk3YDAVkHf7W8E', '13800000101', '销售部', 0),
  ('2', 'czq', '陈志强', '$argon2id$v=19$m=65536,t=2,p=1$WadaXwpeS33fkWcWqeWJ5A$QAVP2HhzcONMHe50ulAprzNajwpZ1mrgJEDtiabECSA', '13800000103', '仓储部', 0);

INSERT INTO T_User_Role (IID, LoginID, RoleID, RoleName) VALUES
  ('wjg01', 'wjg', '01', '销售员'),
  ('czq02', 'czq', '02', '仓库管理员');

INSERT INTO T_Sys_User_Right (IID, LoginID, RightID, RightName) VALUES
  ('wjg100101', 'wjg', '100101', '运行'),
  ('wjg100104', 'wjg', '100104', '查看金额'),
  ('wjg100201', 'wjg', '100201', '运行'),
  ('wjg500201', 'wjg', '500201', '运行'),
  ('wjg991001', 'wjg', '991001', '运行'),
  ('czq100901', 'czq', '100901', '运行'),
  ('czq300101', 'czq', '300101', '运行'),
  ('czq300201', 'czq', '300201', '运行'),
  ('czq300301', 'czq', '300301', '运行'),
  ('czq500101', 'czq', '500101', '运行'),
  ('czq991001', 'czq', '991001', '运行');
