// A chain's database on its server after its making: the upgrade of one made
// before, the office's remedy against a shop that holds the others up, and
// the owner's against a shop that used up its keys.

#include "tools/command.h"
#include "tools/db_option.h"

#include "runtime/sql/chain_server.h"
#include "runtime/sql/create_database.h"

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

const char kUsage[] = "chain upgrade --server CONNECT | keep-out SHOP --server CONNECT | "
                      "let-in SHOP --server CONNECT | reset-keys SHOP --server CONNECT";

int usage()
{
    err(QStringLiteral("usage: tarvo-dw %1").arg(QLatin1String(kUsage)));
    return 2;
}

// The exit code follows what is left, not what was done: a run that carried out some steps but
// left one prints "upgraded", then that step as "not done", and returns 1.
int upgrade(const rt::DataSource& server)
{
    rt::ChainUpgrade done;
    QString error;
    if (!rt::upgradeChainDatabase(server, &done, &error)) {
        // Error text can quote connection data, so passwords are masked before it reaches the
        // terminal.
        err(rt::maskPasswords(error));
        return 1;
    }
    if (done.changed) {
        out(QStringLiteral("%1 upgraded").arg(server.database));
        for (const QString& line : done.done)
            out(QStringLiteral("done: %1").arg(line));
    } else if (done.left.isEmpty()) {
        out(QStringLiteral("%1 was up to date: nothing was to be done").arg(server.database));
    } else {
        // Nothing changed although steps are left, so the message names the user the run connected
        // as.
        out(QStringLiteral("%1 is not up to date: nothing more was done by %2").arg(server.database, server.user));
    }
    for (const QString& line : done.already)
        out(QStringLiteral("already there: %1").arg(line));
    for (const QString& line : done.there)
        out(QStringLiteral("there: %1").arg(line));
    // Each run says what is left, and fails while anything is.
    for (const QString& line : done.left)
        out(QStringLiteral("not done: %1").arg(line));
    return done.left.isEmpty() ? 0 : 1;
}

int cmdChain(const QStringList& args)
{
    QString what, shop, server;
    // The first plain word is the action and the second the shop, wherever --server stands.
    // "keep-out 3" sets both; in "upgrade 3" the 3 is refused as unexpected, because an upgrade
    // takes no shop. A --server without a value ends in the same branch.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--server") && i + 1 < args.size())
            server = args.at(++i);
        else if (what.isEmpty() && !a.startsWith(QLatin1String("--")))
            what = a;
        else if (what != QLatin1String("upgrade") && shop.isEmpty() && !a.startsWith(QLatin1String("--")))
            shop = a;
        else
            return err(QStringLiteral("unexpected argument: %1").arg(a)), 2;
    }
    const bool forShop =
        what == QLatin1String("keep-out") || what == QLatin1String("let-in") || what == QLatin1String("reset-keys");
    // The last comparison holds when a shop action has no shop (true == true) and when an action
    // without one was given a shop (false == false). An unknown action is caught by the part
    // before it.
    if (server.isEmpty() || (what != QLatin1String("upgrade") && !forShop) || forShop == shop.isEmpty())
        return usage();
    rt::DataSource target;
    if (!tarvo::dw::serverOf(tarvo::dw::connectionOf(server), &target))
        return 1;
    if (!forShop)
        return upgrade(target);

    // From here on the action is one of the three for a shop, and each of them uses this code in
    // place of the typed text.
    const QString code = rt::shopCodeOf(shop);
    QString error;
    if (what == QLatin1String("keep-out")) {
        int ended = 0;
        if (!rt::keepShopOut(target, code, &ended, &error)) {
            err(rt::maskPasswords(error));
            // Sessions may already have been ended when a later step fails, so their number is
            // told even though the command as a whole failed.
            if (ended > 0)
                err(QStringLiteral("%1 of its sessions were ended").arg(ended));
            return 1;
        }
        out(QStringLiteral("shop %1 is kept out of %2: %3 of its sessions ended; it connects again after "
                           "\"chain let-in %1\"")
                .arg(code, target.database)
                .arg(ended));
        return 0;
    }
    if (what == QLatin1String("reset-keys")) {
        int moved = 0;
        QStringList usedUp;
        if (!rt::resetShopKeys(target, code, &moved, &usedUp, &error)) {
            err(rt::maskPasswords(error));
            return 1;
        }
        // The two-argument call fills both places of %1 together with %2 in one pass; the count
        // then goes into %3.
        out(QStringLiteral("shop %1 of %2: %3 of its key counters set back to just past its highest keys; it "
                           "connects again after \"chain let-in %1\"")
                .arg(code, target.database)
                .arg(moved));
        // These counters still block the shop after the reset. The first word of each entry names
        // the counter, and the entry as a whole is shown as the row to delete. One such entry is
        // enough for exit code 1, even if other counters were moved.
        for (const QString& row : usedUp)
            err(QStringLiteral("shop %1's counter of %2 is still used up: its row %3 holds the last key below "
                               "2^62, so its next save there is refused; delete that row (as the owner) and run "
                               "\"chain reset-keys %1\" again")
                    .arg(code, row.section(u' ', 0, 0), row));
        return usedUp.isEmpty() ? 0 : 1;
    }
    // Only let-in remains here. A shop that was not kept out is no error: the message differs, but
    // the exit code is 0 as well.
    bool changed = false;
    if (!rt::letShopIn(target, code, &changed, &error)) {
        err(rt::maskPasswords(error));
        return 1;
    }
    out(changed ? QStringLiteral("shop %1 may connect to %2 again").arg(code, target.database)
                : QStringLiteral("shop %1 was not kept out of %2").arg(code, target.database));
    return 0;
}

} // namespace

TARVO_DW_COMMAND("chain", kUsage, cmdChain);
