// Connect strings as the start-up and the console write them and the
// reader reads them back, and what of them may be shown.

#include "runtime/sql/data_source.h"
#include "tests/support/program_folder.h"

#include <QtTest>

// Builds connect strings, has rt::resolveDataSource read them into an rt::DataSource, and compares
// the fields with what went in. Two round-trip tests cover values that hold separators, quotes,
// braces or blanks, a third test covers the masking of passwords, and the last follows a server
// source on into the libpq connection text. Qt Test runs each slot once for every row of the _data
// slot of the same name. The slots share no members, so each row stands alone.
class TestDataSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every value the writer quotes reads back as it was, in a connect
    // string of its own and inside the start-up's data-source form.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("semicolon") << "ab;cd";
        QTest::newRow("apostrophe") << "ab'cd";
        QTest::newRow("braces") << "{abcd}";
        QTest::newRow("blank inside") << "a b";
        QTest::newRow("Chinese") << "密码;口令";
        // Blanks at the ends must survive, so a reader that trims values has to leave quoted ones
        // alone.
        QTest::newRow("blank at the ends") << " ab ";
        // The two braces after "a" both belong to the value: reading them back as one escaped
        // brace would give "a}b}" and fail.
        QTest::newRow("closing brace") << "a}}b}";
        QTest::newRow("double quote") << "a\"b";
        QTest::newRow("equals and comma") << "a=b,c";
        QTest::newRow("plain") << "Xy7qzPr3";
    }
    // The value passes through two layers: connectStringValue quotes it for its key, then dbParmOf
    // wraps the whole connect string. UID and PWD carry the same text, so a UID that ends too
    // early or too late also spoils the PWD after it.
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        tarvo::test::ProgramFolder folder;
        const QString quoted = rt::connectStringValue(value);
        rt::DataSource s;
        QString why;
        QVERIFY2(
            rt::resolveDataSource(
                rt::dbParmOf("Driver=PostgreSQL;Server=host;Database=shop;UID=" + quoted + ";PWD=" + quoted), &s, &why),
            qPrintable(why));
        QCOMPARE(s.password, value);
        QCOMPARE(s.user, value);
        QCOMPARE(s.database, QStringLiteral("shop"));

        // A whole source written and read back.
        rt::DataSource src;
        src.server = true;
        src.host = "host";
        src.database = "shop";
        src.user = value;
        src.password = value;
        // The path has a semicolon, a blank and braces of its own, so this field needs quoting
        // even in the row whose value is plain.
        src.sslRootCert = "/certs/a;b {c}.crt";
        rt::DataSource back;
        QVERIFY2(rt::resolveDataSource(rt::dbParmOf(src), &back, &why), qPrintable(why));
        QCOMPARE(back.password, value);
        QCOMPARE(back.sslRootCert, src.sslRootCert);
    }

    // Every field of a server source, written by the writer and by hand as
    // the console's help shows it (braces, no doubled quote), reads back
    // whole: a quote or a brace in one value never cuts off the keys after
    // it.
    void everyFieldRoundTrips_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << "ab'cd";
        QTest::newRow("two apostrophes") << "a''b'";
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("opening brace") << "{ab";
        QTest::newRow("closing brace") << "a}b}";
        QTest::newRow("braces round") << "{a}";
        QTest::newRow("blanks") << " a b ";
        QTest::newRow("Chinese") << "一号店 仓库";
        QTest::newRow("all of them") << " 密'码;{x}} =y'";
    }
    // Puts the row's value into one key at a time while the others keep ordinary values, and reads
    // three written forms of each. Nine rows, six keys and three forms make 162 sources read back.
    void everyFieldRoundTrips()
    {
        QFETCH(QString, value);
        tarvo::test::ProgramFolder folder;
        // The order matters: position k here must match position k of the list that fields()
        // returns and the wanted.at(k) assignments below. A new key has to be added in all three
        // places.
        const QStringList keys{"Server", "Port", "Database", "UID", "PWD", "SslRootCert"};
        // The seventh entry, sslMode, has no place in keys, so the row's value never replaces it.
        auto fields = [](const rt::DataSource& s) {
            return QStringList{s.host, s.port, s.database, s.user, s.password, s.sslRootCert, s.sslMode};
        };
        for (int field = 0; field < keys.size(); ++field) {
            QStringList parts{"Driver=PostgreSQL"};
            rt::DataSource src;
            src.server = true;
            src.host = "h";
            src.port = "5432";
            src.database = "shop";
            src.user = "shop";
            src.password = "pw";
            src.sslRootCert = "ca.crt";
            src.sslMode = "verify-full";
            QStringList wanted = fields(src);
            // With field 1 and the value "a;b", the port alone becomes "a;b". The port is kept as
            // text, so it is expected back unchanged too.
            wanted[field] = value;
            for (int k = 0; k < keys.size(); ++k)
                parts << keys.at(k) + "=" + rt::connectStringValue(wanted.at(k));
            // Written last on purpose of the check: if a value before it swallows the rest of the
            // string, the seventh field no longer reads "verify-full".
            parts << "SslMode=verify-full";
            const QString byHand = "ConnectString='" + parts.join(';') + "'";
            // Copying src keeps server and sslMode; the six assignments that follow bring in the
            // wanted values.
            rt::DataSource written = src;
            written.host = wanted.at(0);
            written.port = wanted.at(1);
            written.database = wanted.at(2);
            written.user = wanted.at(3);
            written.password = wanted.at(4);
            written.sslRootCert = wanted.at(5);
            for (const QString& parm : {byHand, rt::dbParmOf(parts.join(';')), rt::dbParmOf(written)}) {
                rt::DataSource back;
                QString why;
                QVERIFY2(rt::resolveDataSource(parm, &back, &why), qPrintable(keys.at(field) + ": " + why));
                // All seven fields are compared, not just the changed one, so damage to a
                // neighbouring key shows as well.
                QCOMPARE(fields(back), wanted);
            }
        }
    }

    void passwordsMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("plain") << "ConnectString='Driver=PostgreSQL;UID=shop;PWD=s3cret;Database=x'"
                               << "ConnectString='Driver=PostgreSQL;UID=shop;PWD=***;Database=x'";
        // The key is matched whatever its letter case and stays as written; the apostrophe that
        // closes the ConnectString is not part of the password.
        QTest::newRow("last key") << "ConnectString='DSN=brixsoftdb01;UID=admin;pwd=s3cret'"
                                  << "ConnectString='DSN=brixsoftdb01;UID=admin;pwd=***'";
        // Inside the braces the semicolon, the doubled brace and the doubled apostrophe are all
        // password text. The mask ends at the single brace before ";UID", so nothing after "s3"
        // may remain.
        QTest::newRow("braced") << "ConnectString='PWD={s3;c}}r''et};UID=x'"
                                << "ConnectString='PWD=***;UID=x'";
        QTest::newRow("doubled quote") << "ConnectString='PWD=s3''cret'"
                                       << "ConnectString='PWD=***'";
        // After the C++ escape the text holds a backslash and an apostrophe, which libpq reads as
        // an apostrophe within the value. Stopping there would leave "ret'" visible.
        QTest::newRow("libpq quoted") << "host=h password='s3 c\\'ret' user=x"
                                      << "host=h password=*** user=x";
        QTest::newRow("libpq plain") << "host=h password=s3cret user=x"
                                     << "host=h password=*** user=x";
        QTest::newRow("in a message") << "cannot connect to ConnectString='PWD=s3cret': refused"
                                      << "cannot connect to ConnectString='PWD=***': refused";
        // A lone apostrophe within braces does not end the ConnectString; ending there would show
        // ";x}".
        QTest::newRow("braced, with a quote") << "ConnectString='PWD={it's;x};SslMode=require'"
                                              << "ConnectString='PWD=***;SslMode=require'";
        QTest::newRow("no password") << "ConnectString='DBQ=c:\\shop.mdb'"
                                     << "ConnectString='DBQ=c:\\shop.mdb'";
    }
    void passwordsMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(rt::maskPasswords(text), masked);
    }

    // The settings a server source carries to libpq; values it cannot take
    // fail the resolution with a reason.
    void serverSettings_data()
    {
        // These keys are appended after the PWD of a fixed base string. An empty inInfo list
        // expects the resolution to fail, and an entry that starts with "!" must be absent from
        // the connection text.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("inInfo"); // "" = the resolution fails
        QTest::newRow("defaults") << "" << QStringList{"statement_timeout=60s", "tcp_user_timeout=", "keepalives=1"};
        // The mode is accepted in mixed case and reaches libpq in lower case.
        QTest::newRow("verify-full") << ";SslMode=Verify-Full;SslRootCert=/etc/shop/ca.crt"
                                     << QStringList{"sslmode='verify-full'", "sslrootcert='/etc/shop/ca.crt'"};
        QTest::newRow("time-out") << ";Timeout=5" << QStringList{"statement_timeout=5s"};
        // Zero is passed on as it is; to PostgreSQL a statement_timeout of 0 means no limit.
        QTest::newRow("no time-out") << ";Timeout=0" << QStringList{"statement_timeout=0s"};
        QTest::newRow("unknown mode") << ";SslMode=always" << QStringList{};
        QTest::newRow("bad time-out") << ";Timeout=soon" << QStringList{};
        // One server is the session's whatever it is; of a pair, only the
        // primary, found sooner when it goes silent.
        QTest::newRow("one server") << ""
                                    << QStringList{"host='h'", "connect_timeout=10 ", "tcp_user_timeout=30000",
                                                   "keepalives_idle=30 ", "!target_session_attrs"};
        // The base string already has Server=h, so this also shows that the later Server wins. The
        // blank after a number closes it: "connect_timeout=4 " does not match a time-out of 40.
        QTest::newRow("pair") << ";Server=a,b;Port=5432,5433"
                              << QStringList{"host='a,b'",
                                             "port='5432,5433'",
                                             "target_session_attrs=read-write",
                                             "connect_timeout=4 ",
                                             "tcp_user_timeout=8000",
                                             "keepalives_idle=5 ",
                                             "keepalives_interval=2 ",
                                             "keepalives_count=3"};
        // The office's report reads: the standby while one answers, with
        // the pair's time-outs; one server has no standby to prefer.
        QTest::newRow("pair's standby") << ";Server=a,b;Port=5432,5433;PreferStandby=1"
                                        << QStringList{"host='a,b'", "target_session_attrs=prefer-standby",
                                                       "connect_timeout=4 ", "!read-write"};
        QTest::newRow("one server, standby asked")
            << ";PreferStandby=1" << QStringList{"connect_timeout=10 ", "!target_session_attrs"};
    }
    void serverSettings()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, inInfo);
        rt::DataSource s;
        QString why;
        // The password is in the string for every row, so both the failure reasons and the masked
        // text can be searched for it.
        const bool ok = rt::resolveDataSource(
            "ConnectString='Driver=PostgreSQL;Server=h;Database=d;PWD=s3cret" + keys + "'", &s, &why);
        QCOMPARE(ok, !inInfo.isEmpty());
        if (!ok) {
            QVERIFY(!why.isEmpty());
            // A reason may name the bad setting but must not repeat the connect string with its
            // password.
            QVERIFY(!why.contains("s3cret"));
            return;
        }
        const QString info = rt::serverConnectionInfo(s);
        // For an entry such as "!read-write", mid(1) drops the mark and the rest must not occur.
        // The failure message is masked because info holds the password.
        for (const QString& part : inInfo)
            QVERIFY2(part.startsWith('!') ? !info.contains(part.mid(1)) : info.contains(part),
                     qPrintable(part + ": " + rt::maskPasswords(info)));
        QVERIFY(!rt::maskPasswords(info).contains("s3cret"));
        // Written out by its own keys, the source reads back the same.
        rt::DataSource again;
        QVERIFY(rt::resolveDataSource(rt::dbParmOf(s), &again, &why));
        // Comparing the finished libpq text covers the settings derived from the keys too, such as
        // the shorter time-outs of a pair.
        QCOMPARE(rt::serverConnectionInfo(again), info);
    }
};

// Runs the slots under a QCoreApplication, with no display needed. The .moc include has to follow,
// since the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDataSource)
#include "test_data_source.moc"
