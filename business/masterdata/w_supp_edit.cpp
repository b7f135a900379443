/*
 * Describes two record editors, for suppliers and salesmen, as data handed to the shared
 * CodedEditor base. Each spec function fills in the title, table, sizes, fields, save order, focus
 * chain and messages; the matching constructor passes that spec to the base and then fetches its
 * edits by name through field(). The control names therefore have to agree in three places: the
 * field table, enterWalk and the constructor body.
 */
#include "business/masterdata/w_supp_edit.h"

namespace {

bizcore::CodedEditor::Spec supplierSpec()
{
    bizcore::CodedEditor::Spec s;
    s.title = QStringLiteral("供应商管理");
    s.table = QStringLiteral("T_Supplier");
    s.width = 2999;
    s.height = 1636;
    s.groupHeight = 1240;
    // Seven rows; rows 1, 4 and 5 hold a second field on the right.
    s.fields = {{"sle_code", "st_1", "编码：", "SuppID", 520, 100, 700},
                {"sle_name", "st_2", "名称：", "SuppName", 1680, 100, 1190},
                {"sle_pym", "st_3", "助记码：", "Spell", 520, 260, 700},
                {"sle_address", "st_address", "地址：", "Address", 520, 420, 2350},
                {"sle_phoneno", "st_5", "固定电话：", "PhoneNO", 520, 580, 1190},
                {"sle_tel", "st_13", "手机号码：", "Tel", 2240, 580, 630, 480},
                {"sle_man", "st_6", "联系人：", "LinkMan", 520, 740, 1190},
                {"sle_zipcode", "st_12", "邮政编码：", "ZipCode", 2240, 740, 630, 480},
                {"sle_bank", "st_7", "开户银行：", "Bank", 520, 900, 1190},
                {"sle_accno", "st_8", "银行账号：", "AccNO", 520, 1060, 1190}};
    // Names the same ten columns as the field table but in an order of its own, with Tel, Bank and
    // AccNO ahead of LinkMan and PhoneNO, so neither list can be derived from the other.
    s.saveOrder = {"SuppID", "SuppName", "Spell", "Address", "Tel", "Bank", "AccNO", "LinkMan", "PhoneNO", "ZipCode"};
    // The pairs form one unbroken chain from sle_code through the ten edits to cb_ok. A field put
    // in the middle needs the pair before it redirected and a new pair of its own.
    s.enterWalk = {{"sle_code", "sle_name"},       {"sle_name", "sle_pym"},     {"sle_pym", "sle_address"},
                   {"sle_address", "sle_phoneno"}, {"sle_phoneno", "sle_tel"},  {"sle_tel", "sle_man"},
                   {"sle_man", "sle_zipcode"},     {"sle_zipcode", "sle_bank"}, {"sle_bank", "sle_accno"},
                   {"sle_accno", "cb_ok"}};
    s.duplicateText = QStringLiteral("客户编码已被使用，请选择其他编码！");
    // The closing 1 or 2 is the only difference between the two texts and tells a failed insert
    // from a failed update.
    s.insertFailed = QStringLiteral("数据保存没有成功！1");
    s.updateFailed = QStringLiteral("数据保存没有成功！2");
    return s;
}

bizcore::CodedEditor::Spec salesmanSpec()
{
    bizcore::CodedEditor::Spec s;
    s.title = QStringLiteral("业务员管理");
    s.table = QStringLiteral("T_SaleMan");
    s.width = 1900;
    s.height = 1010;
    s.groupHeight = 720;
    s.fields = {{"sle_code", "st_1", "编码：", "Code", 520, 80, 700},
                {"sle_name", "st_2", "名称：", "Name", 520, 240, 1170},
                {"sle_pym", "st_3", "助记码：", "Spell", 520, 400, 1170},
                {"sle_tel", "st_5", "联系电话：", "Tel", 520, 560, 1170}};
    s.saveOrder = {"Code", "Name", "Spell", "Tel"};
    s.enterWalk = {{"sle_code", "sle_name"}, {"sle_name", "sle_pym"}, {"sle_pym", "sle_tel"}, {"sle_tel", "cb_ok"}};
    // The supplier spec leaves this flag at its default; salesman codes are the ones restricted to
    // digits.
    s.numericCode = true;
    s.duplicateText = QStringLiteral("编码已被使用，请选择其他编码！");
    s.insertFailed = s.updateFailed = QStringLiteral("数据保存失败，可能是数据库正忙！");
    return s;
}

} // namespace

w_supp_edit::w_supp_edit() : CodedEditor(supplierSpec())
{
    sle_code = field("sle_code");
    sle_name = field("sle_name");
    sle_pym = field("sle_pym");
    sle_address = field("sle_address");
    sle_phoneno = field("sle_phoneno");
    sle_tel = field("sle_tel");
    sle_man = field("sle_man");
    sle_zipcode = field("sle_zipcode");
    sle_bank = field("sle_bank");
    sle_accno = field("sle_accno");
}

// The base is built from the spec before this body runs, which is why field() can already be asked
// for the edits here.
w_sale_edit::w_sale_edit() : CodedEditor(salesmanSpec())
{
    sle_code = field("sle_code");
    sle_name = field("sle_name");
    sle_pym = field("sle_pym");
    sle_tel = field("sle_tel");
}
