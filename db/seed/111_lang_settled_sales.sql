-- Translations of what the till tells the cashier of a sale, a top-up or a
-- handover, and a desk its user of a document saved or deleted, whose commit
-- answer was lost.

INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES
  (57300, '收款时网络中断，重新连接后查明：这笔销售已经保存。', '收款時網路中斷，重新連線後查明：這筆銷售已經保存。', 'The network broke off as the sale was saved; connected again, it was found stored.'),
  (57301, '收款时网络中断，重新连接后查明这笔销售没有保存，现已保存一次。', '收款時網路中斷，重新連線後查明這筆銷售沒有保存，現已保存一次。', 'The network broke off as the sale was saved; connected again, it was found not stored, and it is stored now, once.'),
  (57302, '收款时网络中断，还无法查明这笔销售是否已保存：请稍后再按收款，已保存的不会重复保存。', '收款時網路中斷，還無法查明這筆銷售是否已保存：請稍後再按收款，已保存的不會重複保存。', 'The network broke off as the sale was saved, and whether it is stored is not known yet: press 收款 again in a moment; a sale stored is not stored twice.'),
  (57303, '充值时网络中断，还无法查明这次充值是否已保存：请再按充值，已保存的不会重复充值。', '充值時網路中斷，還無法查明這次充值是否已保存：請再按充值，已保存的不會重複充值。', 'The network broke off as the top-up was saved, and whether it is stored is not known yet: press 充值 again; a top-up stored is not stored twice.'),
  (57304, '充值时网络中断，重新连接后查明：这次充值已经保存。', '充值時網路中斷，重新連線後查明：這次充值已經保存。', 'The network broke off as the top-up was saved; connected again, it was found stored.'),
  (57305, '充值时网络中断，重新连接后查明这次充值没有保存，现已保存一次。', '充值時網路中斷，重新連線後查明這次充值沒有保存，現已保存一次。', 'The network broke off as the top-up was saved; connected again, it was found not stored, and it is stored now, once.'),
  (57306, '交班时网络中断，重新连接后查明：这次交班已经保存。', '交班時網路中斷，重新連線後查明：這次交班已經保存。', 'The network broke off as the handover was saved; connected again, it was found stored.'),
  (57307, '交班时网络中断，重新连接后查明这次交班没有保存，现已保存一次。', '交班時網路中斷，重新連線後查明這次交班沒有保存，現已保存一次。', 'The network broke off as the handover was saved; connected again, it was found not stored, and it is stored now, once.'),
  (57308, '交班时网络中断，还无法查明这次交班是否已保存：请在交班记录中查看后再决定是否重新交班。', '交班時網路中斷，還無法查明這次交班是否已保存：請在交班記錄中查看後再決定是否重新交班。', 'The network broke off as the handover was saved, and whether it is stored is not known yet: look for it in the handover records before handing over again.'),
  (57309, '删除时网络中断，重新连接后查明：单据已经删除。', '刪除時網路中斷，重新連線後查明：單據已經刪除。', 'The network broke off as the documents were deleted; connected again, they were found deleted.'),
  (57310, '删除时网络中断，重新连接后查明单据没有删除，现已删除一次。', '刪除時網路中斷，重新連線後查明單據沒有刪除，現已刪除一次。', 'The network broke off as the documents were deleted; connected again, they were found not deleted, and they are deleted now, once.'),
  (57311, '删除时网络中断，还无法查明单据是否已删除：请刷新单据列表查看后再决定是否重新删除。', '刪除時網路中斷，還無法查明單據是否已刪除：請重新整理單據列表查看後再決定是否重新刪除。', 'The network broke off as the documents were deleted, and whether they are deleted is not known yet: refresh the list and look before deleting again.'),
  (57312, '收款时网络中断，正在查明这笔销售是否已保存…', '收款時網路中斷，正在查明這筆銷售是否已保存…', 'The network broke off as the sale was saved: finding out whether it is stored…'),
  (57313, '充值时网络中断，正在查明这次充值是否已保存…', '充值時網路中斷，正在查明這次充值是否已保存…', 'The network broke off as the top-up was saved: finding out whether it is stored…'),
  (57314, '交班时网络中断，正在查明这次交班是否已保存…', '交班時網路中斷，正在查明這次交班是否已保存…', 'The network broke off as the handover was saved: finding out whether it is stored…'),
  (57315, '删除时网络中断，正在查明单据是否已删除…', '刪除時網路中斷，正在查明單據是否已刪除…', 'The network broke off as the documents were deleted: finding out whether they are deleted…'),
  (57316, '保存时网络中断，正在查明这张单据是否已保存…', '保存時網路中斷，正在查明這張單據是否已保存…', 'The network broke off as the document was saved: finding out whether it is stored…'),
  (57320, '保存时网络中断，重新连接后查明：这张单据已经保存。', '保存時網路中斷，重新連線後查明：這張單據已經保存。', 'The network broke off as the document was saved; connected again, it was found stored.'),
  (57321, '保存时网络中断，重新连接后查明这张单据没有保存，现已保存一次。', '保存時網路中斷，重新連線後查明這張單據沒有保存，現已保存一次。', 'The network broke off as the document was saved; connected again, it was found not stored, and it is stored now, once.'),
  (57322, '保存时网络中断，还无法查明这张单据是否已保存：请在单据列表中查看后再决定是否重新保存。', '保存時網路中斷，還無法查明這張單據是否已保存：請在單據列表中查看後再決定是否重新保存。', 'The network broke off as the document was saved, and whether it is stored is not known yet: look for it in the list of documents before saving it again.');
