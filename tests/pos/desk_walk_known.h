#pragma once

// The desk walk's roads over a goal today, from a program folder that learnt
// nothing: "road" (its name), "road #lock" (inside the shop's lock) or
// "road #later" (the first use dearer than the later one), the figure
// measured and why it is over. A road fails when it grows past its figure;
// one over and not here fails at once.

#include <QList>
#include <QString>

namespace postest {

struct KnownOver {
    QString road;
    qint64 figure = 0;
    const char* why = "";
};

inline const QList<KnownOver>& knownOverRoads()
{
    // The window (or the one its command opens) declares no opening reads
    // yet: from a fresh folder its reads go as its code makes them, learnt
    // for the later use.
    static const char* const kUndeclared = "declares no opening reads yet";
    // What waits on an earlier answer: a template by its style, a document's
    // lines by its number, a found document, the number by its options.
    static const char* const kDependent = "reads that wait on an earlier answer";
    // The templates' lock is read before the question, a trip of its own,
    // so that a lock set while the list is open holds.
    static const char* const kTemplateLock = "the templates' lock is read before the question";
    // The office's blank RegID bound without its type (the partners' kept
    // totals, the log's second): its first unit asks the server the type,
    // inside the lock.
    static const char* const kOfficeBlank = "the office's blank RegID bound untyped: its first unit asks its type";
    // After the intake closed, the repair list finds the stored order's page
    // by two counts before it reads the page.
    static const char* const kPageFind = "the list finds the stored order's page by two counts before its rows";
    static const QList<KnownOver> known{
        {QStringLiteral("shop 基础资料/w_djsj 复制"), 3, kTemplateLock},
        {QStringLiteral("shop 基础资料/w_djsj 复制 again"), 3, kTemplateLock},
        {QStringLiteral("office 基础资料/w_djsj 复制"), 3, kTemplateLock},
        {QStringLiteral("office 基础资料/w_djsj 复制 again"), 3, kTemplateLock},
        {QStringLiteral("office 销售管理/w_bill_exp_list 修改 #later"), 2, kDependent},
        {QStringLiteral("shop 销售管理/w_bill_exp_list 修改 #later"), 2, kDependent},
        // Found once the lists held documents of their own kind.
        {QStringLiteral("shop w_bill_pos/商品入库 查看 #later"), 2, kDependent},
        {QStringLiteral("shop w_bill_pos/商品调拔 查看 #later"), 2, kDependent},
        {QStringLiteral("shop 库存管理/w_bill_db_list 查看 #later"), 2, kDependent},
        {QStringLiteral("shop 库存管理/w_bill_sy_list 查看 #later"), 2, kDependent},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) 查看 #later"), 2, kDependent},
        {QStringLiteral("shop 采购管理/w_bill_in_list 查看 #later"), 2, kDependent},
        {QStringLiteral("shop 采购管理/w_bill_in_wlz 付款"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_wlz 付款 #later"), 4, kUndeclared},
        // Found once a new document's save was of a filled form.
        {QStringLiteral("shop 销售管理/w_bill_dd_list 修改"), 4, kDependent},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 修改 #later"), 4, kDependent},
        // Found once the repair order's and the intake's forms were filled.
        {QStringLiteral("shop w_bill_pos/维修管理 接件登记 (after its window closed)"), 3, kPageFind},
        {QStringLiteral("shop w_bill_pos/维修管理 接件登记 again (after its window closed)"), 3, kPageFind},
        {QStringLiteral("shop 门店管理/w_bill_wx_list 接件登记 (after its window closed)"), 3, kPageFind},
        {QStringLiteral("shop 门店管理/w_bill_wx_list 接件登记 again (after its window closed)"), 3, kPageFind},
        // Found once the office's lists held documents of its own.
        {QStringLiteral("office 库存管理/w_bill_db_list 新增 again → 保存"), 3, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_db_list 新增 → 保存"), 4, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_db_list 新增 → 保存 #lock"), 3, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_db_list 查看 #later"), 2, kDependent},
        {QStringLiteral("office 库存管理/w_bill_pd_list 新增 again → 保存"), 3, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_pd_list 新增 → 保存"), 4, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_pd_list 新增 → 保存 #lock"), 3, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_pd_list 查看 #later"), 2, kDependent},
        {QStringLiteral("office 库存管理/w_bill_sy_list 新增 again → 保存"), 3, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_sy_list 新增 → 保存"), 4, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_sy_list 新增 → 保存 #lock"), 3, kOfficeBlank},
        {QStringLiteral("office 库存管理/w_bill_sy_list 查看 #later"), 2, kDependent},
        {QStringLiteral("office 采购管理/w_bill_in_list (2) (earlier month) 删除"), 5, kOfficeBlank},
        {QStringLiteral("office 采购管理/w_bill_in_list (2) (earlier month) 删除 #lock"), 5, kOfficeBlank},
        {QStringLiteral("office 采购管理/w_bill_in_list (2) (earlier month) 查看"), 4, kUndeclared},
        {QStringLiteral("office 采购管理/w_bill_in_list (2) 删除"), 5, kOfficeBlank},
        {QStringLiteral("office 采购管理/w_bill_in_list (2) 删除 #lock"), 5, kOfficeBlank},
        {QStringLiteral("office 采购管理/w_bill_in_list (2) 查看"), 4, kUndeclared},
        {QStringLiteral("office 采购管理/w_bill_in_list (2) 查看 #later"), 4, kUndeclared},
        {QStringLiteral("office 采购管理/w_bill_in_list (earlier month) 删除"), 5, kOfficeBlank},
        {QStringLiteral("office 采购管理/w_bill_in_list (earlier month) 删除 #lock"), 5, kOfficeBlank},
        {QStringLiteral("office 采购管理/w_bill_in_list (earlier month) 查看"), 4, kUndeclared},
        {QStringLiteral("office 采购管理/w_bill_in_list 删除"), 5, kOfficeBlank},
        {QStringLiteral("office 采购管理/w_bill_in_list 删除 #lock"), 5, kOfficeBlank},
        {QStringLiteral("office 采购管理/w_bill_in_list 查看"), 4, kUndeclared},
        {QStringLiteral("office 采购管理/w_bill_in_list 查看 #later"), 4, kUndeclared},
        {QStringLiteral("office 采购管理/w_bill_in_wlz 付款"), 4, kUndeclared},
        {QStringLiteral("office 采购管理/w_bill_in_wlz 付款 #later"), 4, kUndeclared},
        {QStringLiteral("office 销售管理/w_bill_dd_list 修改"), 4, kDependent},
        {QStringLiteral("office 销售管理/w_bill_dd_list 修改 #later"), 4, kDependent},
        {QStringLiteral("office 销售管理/w_bill_dd_list 修改 again → 保存"), 3, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_dd_list 修改 → 保存"), 3, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_dd_list 新增 again → 保存"), 3, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_dd_list 新增 → 保存"), 4, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_dd_list 新增 → 保存 #lock"), 3, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_edit 保存"), 4, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_edit 保存 #lock"), 4, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_edit 删除"), 5, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_edit 删除 #lock"), 5, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_list (earlier month) 修改 → 保存"), 7, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_list (earlier month) 修改 → 保存 #lock"), 7, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_list 作废"), 5, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_list 作废 #later"), 5, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_list 作废 #lock"), 5, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_list 修改 #later"), 2, kDependent},
        {QStringLiteral("office 销售管理/w_bill_list 快递单"), 3, kUndeclared},
        {QStringLiteral("office 销售管理/w_bill_list 快递单 #later"), 3, kUndeclared},
        {QStringLiteral("office 销售管理/w_bill_list 新增 → 保存"), 4, kOfficeBlank},
        {QStringLiteral("office 销售管理/w_bill_list 新增 → 保存 #lock"), 4, kOfficeBlank},
    };
    return known;
}

} // namespace postest
