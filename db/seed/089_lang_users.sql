-- The desk entry of the password change (run right 991001) and the caption
-- translations of the user and role windows: titles, tabs, toolbar, form
-- labels, grid headings, the right catalogue's names.

INSERT INTO T_Menu (IID, parentid, MenuName, MenuName2, MenuName3, ImageName, WindowName, sortid, SysType1, SysType2, SysType3) VALUES
  (9910, 99, '密码修改', '密码修改', '密码修改', 'm9910.png', 'w_chgpwd', 10, 1, 1, 1);

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (89005, '用户名', '用戶名', 'User Name'),
  (89006, '部门', '部門', 'Department'),
  (89007, '状态', '狀態', 'State'),
  (89008, '联系方式', '聯繫方式', 'Contact'),
  (89009, '用户信息', '用戶信息', 'User'),
  (89010, '角色', '角色', 'Roles'),
  (89011, '权限', '權限', 'Rights'),
  (89012, '系统', '系統', 'Area'),
  (89013, '授权', '授權', 'Granted'),
  (89014, '编码', '編碼', 'Code'),
  (89015, '角色信息', '角色信息', 'Role'),
  (89016, '角色权限', '角色權限', 'Role Rights'),
  (89017, '角色名称', '角色名稱', 'Role Name'),
  (89020, '密码修改', '密碼修改', 'Change Password'),
  (89021, '原密码：', '原密碼：', 'Old password:'),
  (89022, '新密码：', '新密碼：', 'New password:'),
  (89023, '密码确认：', '密碼確認：', 'Confirm:'),
  (89024, '运行', '運行', 'Run'),
  (89025, '查看他人单据', '查看他人單據', 'See others'' documents'),
  (89026, '查看成本价', '查看成本價', 'See cost prices'),
  (89027, '查看金额', '查看金額', 'See amounts'),
  (89028, '修改/作废单据', '修改/作廢單據', 'Change or void documents'),
  (89029, '删除单据', '刪除單據', 'Delete documents'),
  (89030, '正常', '正常', 'Active'),
  (89031, '注销', '註銷', 'Cancelled'),
  (89032, '启用', '啟用', 'Active'),
  (89033, '销售员', '銷售員', 'Salesperson'),
  (89034, '仓库管理员', '倉庫管理員', 'Storekeeper');
