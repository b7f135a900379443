-- A save over a document that another client changed or removed since it was loaded stores nothing and says so.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (34160, '该单据已被其他用户修改，请重新打开后再保存！', '該單據已被其他用戶修改，請重新打開後再保存！', 'Another user has changed this document since it was opened; open it again before saving.'),
  (34161, '该单据已被其他用户删除！', '該單據已被其他用戶刪除！', 'Another user has deleted this document.');
