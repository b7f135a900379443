/*
 * Opens a database connection from an INI section and answers whether a table exists on it. The
 * settings become one connect string, which is put on the caller's transaction before connecting;
 * the table check then relies on that transaction to tell a server from a local file.
 */
#include "designer/support/db_connect.h"

#include "runtime/app/dialogs.h"
#include "runtime/core/paths.h"
#include "runtime/core/profile.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QFileInfo>
#include <QRegularExpression>

bool f_db_connect(rt::Transaction& ud_sqlca, const QString& inifile_name, const QString& sect_name)
{
    const QString file = rt::resolvePath(inifile_name);
    if (inifile_name.isEmpty() || !QFileInfo(file).isFile()) {
        rt::messageBox(QStringLiteral("系统提示"),
                       QStringLiteral("无法确定系统配置文件") + inifile_name
                           + QStringLiteral("，原因可能是路径错误或没有正确安装。"),
                       rt::Icon::Information);
        return false;
    }
    ud_sqlca.setAutoCommit(false);
    auto key = [&](const char* name) { return rt::profileString(file, sect_name, QString::fromLatin1(name), QString()); };
    const QString dbms = key("DBMS");
    // Set before the test for empty, so the transaction carries this section's DBMS value even
    // when the function gives up here.
    ud_sqlca.setDbms(dbms);
    if (dbms.isEmpty())
        return false;
    const QString serverName = key("ServerName");
    const QString database = key("DataBase");
    if (database.isEmpty())
        return false;
    const QString userId = key("UserId");
    const QString dbPass = rt::unprotectText(rt::profileStringAsTyped(file, sect_name, QStringLiteral("DbPass"), {}));
    const QString logId = key("LogId");
    const QString logPass = rt::unprotectText(rt::profileStringAsTyped(file, sect_name, QStringLiteral("LogPass"), {}));
    // The engines lock as they do; the setting is read and has no use here.
    (void)key("Lock");
    const QString dbParm = key("DBParm");

    QString parm = dbParm;
    // A connect string given in DBParm wins; server name and database file are looked at only when
    // it is empty.
    if (parm.isEmpty() && !serverName.isEmpty()) {
        rt::DataSource s;
        s.server = true;
        s.host = serverName;
        // Splits off a port only when digits follow the last colon: "db1:5432" gives host "db1"
        // and port "5432", while "db1" stays whole as the host.
        static const QRegularExpression port(QStringLiteral("^(.+):(\\d+)$"));
        if (const QRegularExpressionMatch m = port.match(serverName); m.hasMatch()) {
            s.host = m.captured(1);
            s.port = m.captured(2);
        }
        s.database = database;
        // Name and password change over together: a LogId goes with LogPass, and without one
        // UserId goes with DbPass.
        s.user = logId.isEmpty() ? userId : logId;
        s.password = logId.isEmpty() ? dbPass : logPass;
        parm = rt::dbParmOf(s);
    } else if (parm.isEmpty()) {
        parm = rt::dbParmOf(QStringLiteral("DBQ=") + rt::connectStringValue(rt::resolvePath(database)));
    }
    ud_sqlca.setDbParm(parm);
    ud_sqlca.connect();
    if (ud_sqlca.sqlCode() != 0) {
        ud_sqlca.setDbParm(QString());
        return false;
    }
    return true;
}

bool f_db_tableexist(const QString& sourcetype, const QString& table_name, rt::Transaction& uo_sqlca)
{
    // Upper-cased once, so "sqlite" and "SQLite" select the same branch.
    const QString kind = sourcetype.toUpper();
    // A kind that is not the connection's own is not asked: its catalogue is
    // not there.
    if (kind == u"SQLITE")
        return uo_sqlca.isConnected() && !uo_sqlca.onServer() && uo_sqlca.tableExists(table_name);
    if (kind == u"POSTGRESQL")
        return uo_sqlca.onServer() && uo_sqlca.tableExists(table_name);
    return false;
}
