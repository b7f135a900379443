#pragma once

#include <QString>
#include <QStringList>

// Print templates a database was seeded with whose layout the seed has
// changed since (a figure too narrow for its kind, say). A database keeps
// the templates it was made with, so a template still, word for word, as a
// seed held it takes the present text; one a shop designed stays as it is.
namespace rt {

struct SeededTemplate {
    QString reportDw;      // the template's name (T_Bill_Style.ReportDw)
    QString text;          // its layout as seeded now
    QStringList formerMd5; // the md5 of each text it was seeded with before
};

// The seeded templates of both editions (db/seed) and of a chain (db/chain),
// their present texts read from the seed files the runtime carries; chain:
// the chain's own too.
const QList<SeededTemplate>& seededTemplateChanges(bool chain);

// Whether text is one the template was seeded with before.
bool isFormerSeededText(const SeededTemplate& seeded, const QString& text);

// The statements that give every row of those templates still as seeded
// before (the chain's and each shop's copy) the present text; PostgreSQL.
QString seededTemplateScript();

} // namespace rt
