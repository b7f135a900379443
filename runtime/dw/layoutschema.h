#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// What attributes each kind of layout object and the layout itself know,
// for describe ("!" for an unknown one) and modify (refused).
namespace rt::schema {

// Kinds whose attributes are only carried: every name is accepted.
bool isCarriedKind(QStringView kind);
bool isKnownAttribute(QStringView kind, QStringView attr);
// The attribute names a kind answers for ".attributes".
QStringList attributeNames(QStringView kind);
// Attributes of a column that live in the table's column definition.
bool isTableColumnAttribute(QStringView attr);
// Attributes that hold a whole number (or, as a property expression, a
// whole number as default).
bool isNumericAttribute(QStringView attr);
bool isGeometryAttribute(QStringView attr);
// Whether a value "default TAB expression" is a property expression here;
// a values list separates display and data value by TAB instead.
bool canHoldExpression(QStringView attr);
// What describe answers for a known attribute an object does not carry.
QString objectDefault(QStringView attr);

// Layout-level properties (the root entry): known, default answer ("?"
// when none), numeric or yes/no.
bool isRootProperty(QStringView path);
QString rootDefault(QStringView path);
bool isRootNumeric(QStringView path);
bool isRootYesNo(QStringView path);

bool isBandAttribute(QStringView attr);
bool isTableProperty(QStringView attr);

bool isWholeNumber(QStringView text);

} // namespace rt::schema
