#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/editmask.h"
#include "runtime/core/value.h"
#include "runtime/ui/controls.h"

#include <QAbstractSpinBox>
#include <QValidator>

namespace rt {

// An edit mask as a validator: what check() rejects cannot be typed. In a
// date or time mask the separators are put in for the user: typing "20240115"
// gives "2024-01-15" under "yyyy-mm-dd".
class MaskValidator : public QValidator {
    Q_OBJECT
public:
    explicit MaskValidator(const EditMask& mask, QObject* parent = nullptr);

    const EditMask& mask() const { return m_mask; }
    void setMask(const EditMask& mask) { m_mask = mask; }

    State validate(QString& input, int& pos) const override;

private:
    EditMask m_mask;
};

// Masked edit: a single-line edit restricted by an edit mask, selecting all
// on focus. A number mask reads as a decimal and shows its value in the
// mask's picture once the user leaves; a leading minus can be typed where the
// mask allows negatives.
class MaskedEdit : public SingleLineEdit {
    Q_OBJECT
public:
    explicit MaskedEdit(const QString& mask = {}, QWidget* parent = nullptr);

    QString mask() const { return m_mask.mask(); }
    void setMask(const QString& mask);
    void setAllowNegative(bool on);
    bool allowNegative() const { return m_mask.allowsNegative(); }

    // The value: a decimal under a number mask, a datetime (date) under a
    // date mask, the text otherwise; null for an empty or unfinished entry.
    Value value() const;
    Decimal decimal() const;
    // Shows value under the mask; from code, so no modified event.
    void setValue(const Value& value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyMask();
    EditMask m_mask;
    MaskValidator* m_validator = nullptr;
};

// The spin form of a numeric masked edit: range and step as the runtime
// writes them ("10~500" step 10, "0.1~100" step 0.1). The arrows and the
// up/down keys step the value within the range.
class MaskedSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit MaskedSpinEdit(const QString& mask = QStringLiteral("####"), QWidget* parent = nullptr);

    QString mask() const { return m_mask.mask(); }
    void setMask(const QString& mask);
    void setAllowNegative(bool on) { m_mask.setAllowNegative(on); }
    // "min~max"; false for a text that is no range (the range stays).
    bool setSpinRange(const QString& range);
    void setSpinRange(const Decimal& min, const Decimal& max);
    Decimal minimum() const { return m_min; }
    Decimal maximum() const { return m_max; }
    void setIncrement(const Decimal& step) { m_step = step; }
    Decimal increment() const { return m_step; }

    Value value() const;
    Decimal decimal() const;
    void setValue(const Value& value);
    QString text() const;

    void setSelectOnFocus(bool on) { m_selectOnFocus = on; }
    // Skips to the next control once a typed key has filled every place of
    // the mask.
    void setAutoSkip(bool on) { m_autoSkip = on; }
    bool autoSkip() const { return m_autoSkip; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    std::function<void(int key, int keyflags)> onKey;
    std::function<void()> onGetFocus;
    std::function<void()> onLoseFocus;
    std::function<void()> onModified;

protected:
    StepEnabled stepEnabled() const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(const Decimal& value);
    void raiseModified();
    EditMask m_mask;
    Decimal m_min = Decimal(0);
    Decimal m_max = Decimal(100);
    Decimal m_step = Decimal(1);
    bool m_selectOnFocus = true;
    bool m_autoSkip = false;
    bool m_userChanged = false;
    int m_codeSets = 0;
};

} // namespace rt
