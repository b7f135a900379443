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

// Printing and preview: at the end of this file.
void registerPrinting(rt::Registrar& r);

} // namespace

TARVO_REGISTER(r)
{
    registerPrinting(r);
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

// --- Printing and preview ---
// f_print, f_printds and f_printview take their grid as the second argument:
// a value cannot carry one, so callers by name pass it as an rt::DataStore*
// in the message object's object slot (rt::message().setObject). Without a
// grid there the call is the runtime's null-object error.
#include "common/f_print.h"
#include "common/w_pagesetup.h"
#include "common/w_printview.h"
#include "runtime/app/message.h"
#include "runtime/core/error.h"

namespace {

rt::DataStore& gridArgument(const char* function)
{
    rt::DataStore* const* grid = rt::message().object<rt::DataStore*>();
    if (!grid || !*grid)
        throw rt::RuntimeError(QStringLiteral("%1: no grid to print").arg(QLatin1String(function)),
                               rt::RuntimeError::NullObject);
    return **grid;
}


void registerPrinting(rt::Registrar& r)
{
    using Args = const QList<rt::Value>&;
    r.window<w_printview>(QStringLiteral("w_printview"));
    r.window<w_pagesetup>(QStringLiteral("w_pagesetup"));
    r.function(QStringLiteral("f_print"), [](Args a) { return rt::Value(f_print(arg(a, 0), gridArgument("f_print"))); });
    r.function(QStringLiteral("f_printds"),
               [](Args a) { return rt::Value(f_printds(arg(a, 0), gridArgument("f_printds"))); });
    r.function(QStringLiteral("f_printview"),
               [](Args a) { return rt::Value(f_printview(arg(a, 0), gridArgument("f_printview"))); });
}

} // namespace
