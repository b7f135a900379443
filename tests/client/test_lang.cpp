/*
 * Checks f_lang(), which looks a text up in the table behind gds_lang and gives back the wording
 * for the language in gv_lang. Most tests fill that table by hand through load(), set gv_lang and
 * compare the result. Both globals outlive a test, so cleanup() puts them back after each one and
 * after each data row. The last test has the start-up code read the table from a database instead.
 */
#include "client/f_lang.h"
#include "client/globals.h"
#include "client/startup.h"
#include "runtime/core/error.h"
#include "runtime/dw/datastore.h"
#include "tests/client/client_fixture.h"

#include <memory>

using rt::Value;

// The language table of these tests, in load order.
struct LangRow {
    // Value and not QString, so that a row can hold a null key or a null wording.
    Value cn, ft, en;
};

// m_table owns the hand-made store and gds_lang only borrows it, so the store must stay alive for
// as long as f_lang() may be called.
class TestLang : public QObject {
    Q_OBJECT
    std::unique_ptr<rt::DataStore> m_table;

    void load(const QList<LangRow>& rows)
    {
        m_table = std::make_unique<rt::DataStore>();
        QCOMPARE(m_table->setDataObject("dw_Lang"), 1);
        for (const LangRow& r : rows) {
            // Row 0 asks for a new last row, so the rows keep the order of the list; the duplicate
            // 日期 case depends on that.
            const int row = m_table->insertRow(0);
            m_table->setItem(row, "cn", r.cn);
            m_table->setItem(row, "ft", r.ft);
            m_table->setItem(row, "en", r.en);
        }
        gds_lang = m_table.get();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void cleanup()
    {
        gds_lang = nullptr;
        gv_lang = QStringLiteral("1");
    }

    void translate_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("simplified, known") << "1"
                                           << "日期"
                                           << "日期";
        QTest::newRow("simplified, apostrophe") << "1"
                                                << "它's"
                                                << "它's";
        // The stored wording is " 日 期 ": the outer blanks go, the inner one stays.
        QTest::newRow("traditional, trimmed") << "2"
                                              << "日期"
                                              << "日 期";
        QTest::newRow("english") << "3"
                                 << "日期"
                                 << "Date";
        QTest::newRow("empty selector is english") << ""
                                                   << "日期"
                                                   << "Date";
        // The text is looked up untrimmed, so " 日期 " misses the row 日期 and comes back with its
        // blanks.
        QTest::newRow("no row keeps the blanks") << "2"
                                                 << " 日期 "
                                                 << " 日期 ";
        QTest::newRow("apostrophe found") << "3"
                                          << "它's"
                                          << "It's";
        QTest::newRow("apostrophe not found") << "3"
                                              << "它'"
                                              << "它'";
        // A row that is found counts even when its wording is empty: the result is "", not the
        // text itself.
        QTest::newRow("empty wording") << "2"
                                       << "空"
                                       << "";
        QTest::newRow("null wording") << "3"
                                      << "空"
                                      << "";
        QTest::newRow("empty text, empty cn") << "3"
                                              << ""
                                              << "Empty";
        // The table holds only "abc"; a lookup that ignored case would return that instead of
        // "ABC".
        QTest::newRow("case counts") << "3"
                                     << "ABC"
                                     << "ABC";
        // The row with the null cn has the wording "x", so getting 孤 back shows that the row was
        // passed over.
        QTest::newRow("null cn matches nothing") << "3"
                                                 << "孤"
                                                 << "孤";
    }
    void translate()
    {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(QString, result);
        load({{"日期", " 日 期 ", " Date "},
              {"日期", "second", "second"}, // the first row in load order wins
              {"它's", "它's", "It's"},
              {"空", "", Value()},
              {"", "", "Empty"},
              {"abc", "abc", "abc"},
              {Value(), "x", "x"}});
        gv_lang = lang;
        QCOMPARE(f_lang(text), result);
        // Other libraries and layout expressions reach it by name, either spelling.
        QCOMPARE(rt::callGlobalFunction("F_Lang", {Value(text)}).toString(), result);
    }

    // Layout expressions call the function by name; dw_Lang serves here only as a store with a row
    // 1 to evaluate against.
    void layoutCaptionExpression()
    {
        load({{"日期", "日期", "Date"}, {"合计：", "合計：", "Total:"}});
        gv_lang = QStringLiteral("3");
        rt::DataStore caption;
        QCOMPARE(caption.setDataObject("dw_Lang"), 1);
        caption.insertRow(0);
        QCOMPARE(caption.evaluateValue("f_Lang('日期')", 1).toString(), QStringLiteral("Date"));
        QCOMPARE(caption.evaluateValue("f_lang('合计：') + '3'", 1).toString(), QStringLiteral("Total:3"));
    }

    // Under "1" the text comes back without a look at the table, so a null gds_lang does no harm.
    // Under "2" a table must exist, but it may be empty.
    void simplifiedNeedsNoTable()
    {
        gds_lang = nullptr;
        gv_lang = QStringLiteral("1");
        QCOMPARE(f_lang("日期"), QStringLiteral("日期"));
        load({});
        gv_lang = QStringLiteral("2");
        QCOMPARE(f_lang("日期"), QStringLiteral("日期"));
    }

    void missingTableIsANullObject()
    {
        gds_lang = nullptr;
        gv_lang = QStringLiteral("2");
        try {
            f_lang("日期");
            QFAIL("no runtime error");
        } catch (const rt::RuntimeError& e) {
            QCOMPARE(e.code(), int(rt::RuntimeError::NullObject));
        }
    }

    // The start-up's table comes from t_sys_lang, rows in database order.
    void loadedFromTheDatabase()
    {
        clienttest::Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        QVERIFY(gds_lang && gds_lang->rowCount() > 0);
        gv_lang = QStringLiteral("2");
        QCOMPARE(f_lang("系统设置"), QStringLiteral("系統設置"));
        gv_lang = QStringLiteral("3");
        QCOMPARE(f_lang("系统设置"), QStringLiteral("Settings"));
        // This table was made by the start-up code and not by load(), so m_table does not free it;
        // cleanup() then clears the pointer.
        delete gds_lang;
    }
};

QTEST_GUILESS_MAIN(TestLang)
#include "test_lang.moc"
