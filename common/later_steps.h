#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace rt {
class Transaction;
}

namespace brix {

// A step of a unit's writes queued with its commit: what its failure says
// and what a guard it does not meet refuses the unit with.
struct LaterStep {
    QString name;      // the step, or the text its failure says
    int number = 0;    // the caller's number of it
    bool rows = false; // a step of several ids names its k-th "name k"
    QString refusal;   // what a guard not met refuses with; "" see guarded
    QString failText;  // its failure's own text; "" the unit's
    // A guard not met refuses even without a refusal of its own (with
    // rt::Transaction::rowsRefusedText()).
    bool guarded = false;
    // What a guard not met refuses with, asked when the unit's refusal is
    // told, after its rollback (a figure read afresh); "" from it: refusal.
    std::function<QString()> refusalNow;
};

// The steps of one attempt of a unit (rt::Transaction::executeLater's ids,
// from 1), so that the failure the commit reports is said as its step says:
// a shop's unit's (ShopUnit, a document's save among them).
class LaterSteps {
public:
    // count consecutive ids for step; the first.
    int add(const LaterStep& step, int count = 1);
    // The step of id and id's place in it, from 1; null when none of these.
    const LaterStep* find(int id, int* place = nullptr) const;
    bool owns(int id) const { return find(id) != nullptr; }
    // id's step as its failure names it ("line 3" for a row's).
    QString nameOf(int id) const;
    // The refusal when id's failure that t just reported is its guard not
    // met; nullopt when it is a failure.
    std::optional<QString> refusalOf(int id, const rt::Transaction& t) const;
    void clear();

private:
    struct Range {
        int first, count;
        LaterStep step;
    };
    QList<Range> m_ranges;
    int m_next = 1;
};

} // namespace brix
