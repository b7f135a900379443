// The head layout's caption size rule: on for the delivery note's head, off
// for a head that keeps its designed size.

#include "business/documents/head_layout.h"

#include "runtime/ui/controls.h"

#include <QtTest>

// Applies a single column setting to a caption label through HeadLayout, then checks the label's
// text and size. The data rows show that size 12 needs both the rule switched on and the long
// name; otherwise the caption stays at -12.
class TestHeadLayout : public QObject {
    Q_OBJECT

private slots:
    void captionSizeRule_data()
    {
        QTest::addColumn<bool>("rule");
        QTest::addColumn<QString>("cnName");
        QTest::addColumn<int>("size");
        QTest::newRow("rule, long") << true << QStringLiteral("供应商名称") << 12;
        // Two characters keep -12 even under the rule, where the five of the row above give 12.
        QTest::newRow("rule, short") << true << QStringLiteral("名称") << -12;
        QTest::newRow("no rule, long") << false << QStringLiteral("供应商名称") << -12;
    }
    void captionSizeRule()
    {
        QFETCH(bool, rule);
        QFETCH(QString, cnName);
        QFETCH(int, size);
        QWidget host;
        auto* caption = new rt::StaticText(QStringLiteral("名  称："), &host);
        bizcore::HeadLayout head({{QStringLiteral("CustName"), bizcore::HeadField::Kind::Caption, caption}});
        head.setCaptionSizeRule(rule);
        bizcore::ColumnSetting row;
        row.colName = QStringLiteral("CustName");
        row.cnName = cnName;
        row.colLen = rt::Value(qint64(400));
        head.apply({row});
        // The designed text with its full-width colon is replaced whole by the setting's name and
        // an ASCII colon.
        QCOMPARE(caption->text(), cnName + u':');
        QCOMPARE(bizcore::HeadLayout::captionSize(caption), size);
    }
};

QTEST_MAIN(TestHeadLayout)
#include "test_head_layout.moc"
