#include "business/documents/authorisation.h"

#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/window.h"

namespace bizcore {

namespace {

QString stored() { return f_getcs(rt::Value(QStringLiteral("45"))).trimmed(); }

} // namespace

bool authorisationPasswordSet() { return !stored().isEmpty(); }

namespace {

bool verifyAgainst(const QString& value, const QString& entered)
{
    if (!rt::checkPassword(value, entered))
        return false;
    if (!value.isEmpty() && !rt::isPasswordHash(value)) {
        // The clear value of older data goes; its hash takes its place.
        rt::UnitOfWork unit(rt::sqlca());
        if (f_setoption(rt::Value(QStringLiteral("45")), value))
            unit.commit();
    }
    return true;
}

} // namespace

bool verifyAuthorisationPassword(const QString& entered) { return verifyAgainst(stored(), entered); }

bool askAuthorisationPassword()
{
    // Read once: the answer is checked against what was read before it.
    const QString value = stored();
    if (value.isEmpty())
        return true;
    rt::message().clear();
    rt::open(QStringLiteral("w_pwd"));
    const PasswordAnswer* answer = rt::message().object<PasswordAnswer>();
    if (!answer || answer->cancelled)
        return false;
    return verifyAgainst(value, answer->text);
}

} // namespace bizcore
