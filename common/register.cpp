#include "common/capital_figures.h"
#include "common/money_words.h"
#include "common/options.h"
#include "common/pinyin.h"
#include "common/text_utils.h"

#include "runtime/app/classregistry.h"
#include "runtime/sql/transaction.h"

// The library's global functions by name, for the scripts of other libraries
// and for layout expressions. A missing argument is null. f_split is not
// among them: its array result has no rt::Value form, and its callers sit
// above this library and include its header.

namespace {

// Printing and preview: at the end of this file.
void registerPrinting(rt::Registrar& r);

} // namespace

TARVO_REGISTER(r)
{
    registerPrinting(r);
    // An opening nothing was learnt for reads the options whole, with its
    // first trip, where each of its option reads went by itself.
    rt::OpeningReads::setWholeReads({wholeOptionsRead()});
    r.function(QStringLiteral("f_strtofile"), f_strtofile);
    r.function(QStringLiteral("f_replace"), f_replace);
    r.function(QStringLiteral("f_zdzh"), f_zdzh);
    r.function(QStringLiteral("f_getpy"), f_getpy);
    r.function(QStringLiteral("f_cncode"), f_cncode);
    r.function(QStringLiteral("f_chnmoney"), f_chnmoney);
    // What the expression builder offers for the amount in words.
    r.function(QStringLiteral("f_sys_chineseamount"), f_chnmoney);
    r.function(QStringLiteral("f_bignum"), f_bignum);
    r.function(QStringLiteral("f_bigdate"), f_bigdate);
    r.function(QStringLiteral("f_chnmoney2"), f_chnmoney2);

    // Options, rights, the operation log and the clock. Layout expressions
    // call f_getkey and f_getuser too.
    r.function(QStringLiteral("f_getoption"), f_getoption);
    r.function(QStringLiteral("f_getcs"), f_getcs);
    r.function(QStringLiteral("f_getkey"), f_getkey);
    r.function(QStringLiteral("f_getright"), f_getright);
    r.function(QStringLiteral("f_log"), f_log);
    r.function(QStringLiteral("f_getdate"), f_getdate);
    r.function(QStringLiteral("f_getuser"), f_getuser);
}

// --- Grid export (f_dwtoexcel) ---
// Not registered by name: its grid argument has no rt::Value form. Its
// callers sit above this library and include common/dwtoexcel.h.

// --- Printing and preview ---
// f_print, f_printds and f_printview take their grid as the second argument,
// handed over in the message object (rt::withMessageGrid).
#include "common/f_print.h"
#include "common/w_pagesetup.h"
#include "common/w_printview.h"
#include "runtime/ui/gridargument.h"

namespace {

void registerPrinting(rt::Registrar& r)
{
    r.window<w_printview>(QStringLiteral("w_printview"));
    r.window<w_pagesetup>(QStringLiteral("w_pagesetup"));
    r.function(QStringLiteral("f_print"), [](const rt::Value& paper) {
        return rt::withMessageGrid("f_print", [&](rt::DataStore& grid) { return f_print(paper, grid); });
    });
    r.function(QStringLiteral("f_printds"), [](const rt::Value& paper) {
        return rt::withMessageGrid("f_printds", [&](rt::DataStore& grid) { return f_printds(paper, grid); });
    });
    r.function(QStringLiteral("f_printview"), [](const rt::Value& paper) {
        return rt::withMessageGrid("f_printview", [&](rt::DataStore& grid) { return f_printview(paper, grid); });
    });
}

} // namespace
