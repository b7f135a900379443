-- Texts a first use showed missing: the save question of an editor left
-- with changes, the list commands that need a note, the till receipt that
-- cannot print.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (34000, '是否保存？', '是否保存？', 'Save the changes?'),
  (34001, '请先选择要删除的单据！', '請先選擇要刪除的單據！', 'Choose the documents to delete first.'),
  (34002, '请先选择一张单据！', '請先選擇一張單據！', 'Choose a document first.'),
  (34003, '请先勾选要打印的单据！', '請先勾選要列印的單據！', 'Tick the documents to print first.'),
  (34004, '没有设置小票模板，小票没有打印！', '沒有設置小票模板，小票沒有列印！', 'No receipt template is set; the receipt was not printed.'),
  (34005, '小票模板不存在，小票没有打印！', '小票模板不存在，小票沒有列印！', 'The receipt template does not exist; the receipt was not printed.');
