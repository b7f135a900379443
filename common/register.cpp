#include "common/capital_figures.h"
#include "common/money_words.h"
#include "common/options.h"
#include "common/pinyin.h"
#include "common/text_utils.h"

#include "runtime/app/classregistry.h"

// The library's global functions by name, for the scripts of other libraries
// and for layout expressions. A missing argument is null. f_split is not
// among them: its array result has no rt::Value form, and its callers sit
// above this library and include its header.

namespace {

rt::Value arg(const QList<rt::Value>& args, int i)
{
    return i < args.size() ? args[i] : rt::Value();
}

} // namespace

TARVO_REGISTER(r)
{
    using Args = const QList<rt::Value>&;
    r.function(QStringLiteral("f_strtofile"), [](Args a) { return rt::Value(f_strtofile(arg(a, 0), arg(a, 1))); });
    r.function(QStringLiteral("f_replace"), [](Args a) { return f_replace(arg(a, 0), arg(a, 1), arg(a, 2)); });
    r.function(QStringLiteral("f_zdzh"), [](Args a) { return rt::Value(f_zdzh(arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.function(QStringLiteral("f_getpy"), [](Args a) { return rt::Value(f_getpy(arg(a, 0))); });
    r.function(QStringLiteral("f_chnmoney"), [](Args a) { return rt::Value(f_chnmoney(arg(a, 0))); });
    // What the expression builder offers for the amount in words.
    r.function(QStringLiteral("f_sys_chineseamount"), [](Args a) { return rt::Value(f_chnmoney(arg(a, 0))); });
    r.function(QStringLiteral("f_bignum"), [](Args a) { return rt::Value(f_bignum(arg(a, 0))); });
    r.function(QStringLiteral("f_bigdate"), [](Args a) { return rt::Value(f_bigdate(arg(a, 0), arg(a, 1))); });
    r.function(QStringLiteral("f_chnmoney2"), [](Args a) { return rt::Value(f_chnmoney2(arg(a, 0), arg(a, 1))); });

    // Options, rights, the operation log and the clock. Layout expressions
    // call f_getkey and f_getuser too.
    r.function(QStringLiteral("f_getoption"), [](Args a) { return rt::Value(f_getoption(arg(a, 0))); });
    r.function(QStringLiteral("f_getcs"), [](Args a) { return rt::Value(f_getcs(arg(a, 0))); });
    r.function(QStringLiteral("f_getkey"), [](Args a) { return rt::Value(f_getkey(arg(a, 0))); });
    r.function(QStringLiteral("f_getright"), [](Args a) { return rt::Value(f_getright(arg(a, 0))); });
    r.function(QStringLiteral("f_log"), [](Args a) { return rt::Value(f_log(arg(a, 0))); });
    r.function(QStringLiteral("f_getdate"), [](Args) { return rt::Value(f_getdate()); });
    r.function(QStringLiteral("f_getuser"), [](Args) { return f_getuser(); });
}

// --- Grid export (f_dwtoexcel) ---
// Not registered by name: its grid argument has no rt::Value form. Its
// callers sit above this library and include common/dwtoexcel.h.
