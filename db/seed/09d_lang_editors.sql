-- The save of a document opened only to be viewed says why it stores nothing.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (34150, '此单据只供查看，不能保存！', '此單據只供查看，不能保存！', 'This document is open for viewing only; it cannot be saved.');
