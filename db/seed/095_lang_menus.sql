-- Caption translations of the toolbar menus of the delivery-note list and
-- the current accounts that no other window's rows give.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (18500, '发货', '發貨', 'Dispatch'),
  (18501, '审核', '審核', 'Approve'),
  (18502, '反审核', '反審核', 'Unapprove'),
  (18503, '收款', '收款', 'Receipt'),
  (18504, '快递单', '快遞單', 'Waybill'),
  (18505, '查看', '查看', 'View'),
  (18506, '付款', '付款', 'Payment');
