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
    // A list's print that reads its options, formats and template count one
    // by one before its template and document.
    static const char* const kListPrint = "the list's print reads its options and formats one by one";
    // A payment's unit that reads the document and partner inside the lock.
    static const char* const kLockedReads = "its unit reads inside the shop's lock";
    // A filled form's save: a trip beside the two that hold the lock.
    static const char* const kFilledSave = "its save takes a trip beside its two inside the lock";
    static const QList<KnownOver> known{
        {QStringLiteral("shop 基础资料/w_djsj 复制"), 3, kTemplateLock},
        {QStringLiteral("shop 基础资料/w_djsj 复制 again"), 3, kTemplateLock},
        {QStringLiteral("office 基础资料/w_djsj 复制"), 3, kTemplateLock},
        {QStringLiteral("office 基础资料/w_djsj 复制 again"), 3, kTemplateLock},
        {QStringLiteral("office 销售管理/w_bill_exp_list 修改 #later"), 2, kDependent},
        {QStringLiteral("shop 销售管理/w_bill_exp_list 修改 #later"), 2, kDependent},
        // Found once the lists held documents of their own kind.
        {QStringLiteral("shop w_bill_pos/商品入库 (earlier month) 打印"), 7, kListPrint},
        {QStringLiteral("shop w_bill_pos/商品入库 (earlier month) 查看"), 4, kUndeclared},
        {QStringLiteral("shop w_bill_pos/商品入库 付款"), 3, kLockedReads},
        {QStringLiteral("shop w_bill_pos/商品入库 付款 #later"), 3, kLockedReads},
        {QStringLiteral("shop w_bill_pos/商品入库 付款 #lock"), 3, kLockedReads},
        {QStringLiteral("shop w_bill_pos/商品入库 打印"), 7, kListPrint},
        {QStringLiteral("shop w_bill_pos/商品入库 打印 again"), 7, kListPrint},
        {QStringLiteral("shop w_bill_pos/商品入库 查看"), 4, kUndeclared},
        {QStringLiteral("shop w_bill_pos/商品入库 查看 #later"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) (earlier month) 打印"), 7, kListPrint},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) (earlier month) 查看"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) 付款"), 3, kLockedReads},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) 付款 #later"), 3, kLockedReads},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) 付款 #lock"), 3, kLockedReads},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) 打印"), 7, kListPrint},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) 打印 again"), 7, kListPrint},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) 查看"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_list (2) 查看 #later"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_list (earlier month) 打印"), 7, kListPrint},
        {QStringLiteral("shop 采购管理/w_bill_in_list (earlier month) 查看"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_list 付款"), 3, kLockedReads},
        {QStringLiteral("shop 采购管理/w_bill_in_list 付款 #later"), 3, kLockedReads},
        {QStringLiteral("shop 采购管理/w_bill_in_list 付款 #lock"), 3, kLockedReads},
        {QStringLiteral("shop 采购管理/w_bill_in_list 打印"), 7, kListPrint},
        {QStringLiteral("shop 采购管理/w_bill_in_list 打印 again"), 7, kListPrint},
        {QStringLiteral("shop 采购管理/w_bill_in_list 查看"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_list 查看 #later"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_wlz 付款"), 4, kUndeclared},
        {QStringLiteral("shop 采购管理/w_bill_in_wlz 付款 #later"), 4, kUndeclared},
        // Found once a new document's save was of a filled form.
        {QStringLiteral("shop w_bill_pos/商品调拔 新增 again → 保存"), 3, kFilledSave},
        {QStringLiteral("shop w_bill_pos/商品调拔 新增 → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 库存管理/w_bill_db_list 新增 again → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 库存管理/w_bill_db_list 新增 → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 库存管理/w_bill_pd_list 新增 again → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 库存管理/w_bill_pd_list 新增 → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 库存管理/w_bill_sy_list 新增 again → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 库存管理/w_bill_sy_list 新增 → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 修改"), 4, kDependent},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 修改 #later"), 4, kDependent},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 修改 again → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 修改 → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 打印"), 8, kListPrint},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 打印 again"), 8, kListPrint},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 打印繁体"), 8, kListPrint},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 打印繁体 again"), 8, kListPrint},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 新增 again → 保存"), 3, kFilledSave},
        {QStringLiteral("shop 销售管理/w_bill_dd_list 新增 → 保存"), 3, kFilledSave},
    };
    return known;
}

} // namespace postest
