#include "business/masterdata/coded_editor.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/pinyin.h"
#include "frame/list_nav.h"
#include "common/keys.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/builtins.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

#include <QHash>
#include <vector>

namespace bizcore {

CodedEditor::CodedEditor(const Spec& spec) : m_spec(spec)
{
    setTitle(spec.title);
    setFixedSizeUnits(spec.width, spec.height);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(rt::windowBackColour());
    // The fields come from the editor's spec; each label stands left of its edit.
    using namespace rt::ctl;
    const int by = spec.groupHeight + 60;
    std::vector<rt::ControlRow> rows{
        frame::backgroundRow(spec.width, spec.groupHeight + 40),
        {Group, "gb_1", "", 64, 8, spec.width - 150, spec.groupHeight, 0, KeepFont},
    };
    int tab = 0;
    for (const Field& f : spec.fields) {
        rows.push_back(
            {Text, f.label, f.caption, f.x - f.labelWidth - 10, f.y + 16, f.labelWidth, 80, 0, 0, 0, "Arial"});
        rows.push_back({Edit, f.edit, "", f.x, f.y, f.width, 112, tab += 10, SelectOnFocus});
    }
    rows.push_back({Button, "cb_ok", "确定(&O)", spec.width - 1200, by, 480, 120, tab += 10});
    rows.push_back({Button, "cb_cancel", "取消(&C)", spec.width - 680, by, 480, 120, tab += 10});
    const rt::ControlSet controls(this, client(), rows, {"宋体", 12});
    controls.bind("gb_1", gb_1).bind("cb_ok", cb_ok).bind("cb_cancel", cb_cancel);
    for (const Field& f : spec.fields) {
        rt::StaticText* st = nullptr;
        rt::SingleLineEdit* e = nullptr;
        controls.bind(f.label, st).bind(f.edit, e);
        m_labels << st;
        m_edits << e;
    }
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };

    rt::SingleLineEdit* name = m_edits.value(1);
    rt::SingleLineEdit* spell = m_edits.value(2);
    for (const auto& [from, to] : spec.enterWalk) {
        rt::SingleLineEdit* src = field(from);
        QWidget* dst = to == u"cb_ok" ? static_cast<QWidget*>(cb_ok) : field(to);
        if (!src || !dst)
            continue;
        if (src == name && dst == spell) {
            // The typed name, untrimmed, gives the search code.
            name->onKey = [name, spell](int key, int) {
                if (key != 13)
                    return;
                spell->setText(f_getpy(rt::Value(name->text())).toLower());
                spell->setFocus();
            };
        } else {
            rt::enterMovesFocus(src, dst);
        }
    }
}

rt::SingleLineEdit* CodedEditor::field(const QString& editName) const
{
    for (int i = 0; i < m_spec.fields.size(); ++i)
        if (editName == QLatin1String(m_spec.fields.at(i).edit)
            || editName.compare(QLatin1String(m_spec.fields.at(i).column), Qt::CaseInsensitive) == 0)
            return m_edits.at(i);
    return nullptr;
}

bool CodedEditor::isAllDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar ch : s)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

QString CodedEditor::proposedCode() const
{
    QList<rt::Value> row;
    // A proposal only, read among the shop's own rows: the key is taken at the save.
    const brix::ShopScope shop = brix::shopScope();
    rt::sqlca().selectInto(QStringLiteral("SELECT MAX(IID) FROM ") + m_spec.table + QStringLiteral(" WHERE ")
                               + shop.cond(),
                           shop.bound({}), row);
    const qint64 top = row.isEmpty() || row.first().isNull() ? 0 : row.first().toLong();
    return rt::string(rt::Value(top + 1), rt::Value(QStringLiteral("0000"))).toString();
}

void CodedEditor::open()
{
    setTitle(f_lang(title()));
    for (rt::StaticText* st : m_labels)
        st->setText(f_lang(st->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
    ii_iid = rt::longValue(rt::Value(rt::message().stringParm.toString())).toLong();
    rt::SingleLineEdit* code = m_edits.first();
    if (ii_iid == 0) {
        code->setText(proposedCode());
    } else {
        QStringList columns;
        for (const Field& f : m_spec.fields)
            columns << QString::fromLatin1(f.column);
        QList<rt::Value> r;
        rt::sqlca().selectInto(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                                   + m_spec.table + QStringLiteral(" WHERE IID = ?"),
                               {rt::Value(ii_iid)}, r);
        if (r.size() == m_edits.size())
            for (int i = 0; i < r.size(); ++i)
                m_edits.at(i)->setText(r.at(i).isNull() ? QString() : r.at(i).toString());
        code->setDisplayOnly(true);
    }
    code->setFocus();
}

void CodedEditor::refuse(const QString& text)
{
    rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok);
}

bool CodedEditor::write(rt::Transaction& t, const QList<QPair<QString, QString>>& values, qint64 key,
                        QString& failText)
{
    rt::RowWriter row(t, m_spec.table);
    for (const auto& [column, value] : values)
        row.set(column, rt::Value(value));
    if (ii_iid == 0) {
        failText = m_spec.insertFailed;
        if (key <= 0)
            return false;
        row.set(QStringLiteral("IID"), rt::Value(key));
        brix::shopScope(t).write(row);
        row.setLater(1);
        row.insert();
    } else {
        failText = m_spec.updateFailed;
        row.where(QStringLiteral("IID"), rt::Value(ii_iid));
        // An update that finds no row (the record went meanwhile) saves nothing.
        row.setLater(1, 1);
        row.update();
    }
    return t.sqlCode() == 0;
}

void CodedEditor::cb_ok_clicked()
{
    QHash<QString, QString> v;
    for (int i = 0; i < m_edits.size(); ++i)
        v.insert(QString::fromLatin1(m_spec.fields.at(i).column), m_edits.at(i)->text().trimmed());
    const QString codeColumn = QString::fromLatin1(m_spec.fields.at(0).column);
    const QString code = v.value(codeColumn);
    if (code.isEmpty())
        return refuse(QStringLiteral("编码不能为空！"));
    if (m_spec.numericCode && !isAllDigits(code))
        return refuse(QStringLiteral("编码必须为数字！"));
    if (v.value(QString::fromLatin1(m_spec.fields.at(1).column)).isEmpty())
        return refuse(QStringLiteral("名称不能为空！"));
    if (v.value(QString::fromLatin1(m_spec.fields.at(2).column)).isEmpty())
        return refuse(QStringLiteral("助记码不能为空！"));

    rt::Transaction& t = rt::sqlca();
    QString failText = m_spec.insertFailed;
    QString error;
    {
        rt::UnitOfWork unit(t);
        // The code and a new row's key are read and taken with the unit's
        // lock, in one trip; the row goes with the commit.
        const brix::ShopScope shop = brix::shopScope(t);
        QList<rt::Transaction::Query> reads{{QStringLiteral("SELECT COUNT(*) FROM ") + m_spec.table
                                                 + QStringLiteral(" WHERE ") + codeColumn
                                                 + QStringLiteral(" = ? AND IID <> ?") + shop.andCond(),
                                             shop.bound({rt::Value(code), rt::Value(ii_iid)})}};
        rt::Transaction::Query keyRead;
        const bool keyed = ii_iid == 0 && t.nextKeysQuery({{m_spec.table, 1}}, keyRead);
        if (keyed)
            reads << keyRead;
        QList<rt::RowSet> answers;
        if (t.selectMany(reads, answers) != 0 || answers.first().rowCount() != 1) {
            error = t.sqlErrText();
            t.rollback();
            return refuse(QStringLiteral("数据保存没有成功！") + error);
        }
        if (answers.first().value(1, 1).toLong() > 0)
            return refuse(m_spec.duplicateText);
        const qint64 key =
            ii_iid != 0 ? 0 : (keyed ? answers.at(1).value(1, 1).toLong() : brix::nextKey(t, m_spec.table));
        QList<QPair<QString, QString>> values;
        for (const QString& column : m_spec.saveOrder)
            values << qMakePair(column, v.value(column));
        if (write(t, values, key, failText) && unit.commit()) {
            rt::close(this);
            return;
        }
        error = t.sqlDBCode() == rt::sqlengine::kCodeRefused ? QString() : t.sqlErrText();
    } // leaving the unit without its commit rolls it back
    refuse(failText + error);
}

void CodedEditor::cb_cancel_clicked() { rt::close(this); }

} // namespace bizcore
