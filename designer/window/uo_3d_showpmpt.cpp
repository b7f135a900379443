/*
 * Shows a prompt in a bordered box, and also supplies the base for the box with a meter strip.
 * Each constructor picks its measurements through m_box and builds the same three labels: outer
 * panel, inner well and text. layPrompt works out the text's place from m_box and the prompt, and
 * uf_showpmpt adds showing or hiding the whole box.
 */
#include "designer/window/uo_3d_showpmpt.h"

#include "runtime/core/units.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"

#include <QLabel>

namespace {

// Both border panels are made disabled, so they take no mouse or keyboard input; they are mere
// decoration.
QLabel* panel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setEnabled(false);
    l->setAutoFillBackground(true);
    return l;
}

// Sets both roles because widgets differ in which one they paint as background. It shows only
// where autoFillBackground is on.
void setBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

uo_3d_showpmpt::uo_3d_showpmpt(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("uo_3d_showpmpt"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackground(this, palette().color(QPalette::Button));
    rt::resizeUnits(this, designer::PromptBoxWidth, designer::PromptBoxHeight);
    // Has to be filled before the geometry calls below, which read the well and the text width
    // from it.
    m_box = designer::promptBox(designer::PromptBoxWidth, designer::PromptBoxHeight);
    st_borderin = panel(this, "st_borderin");
    st_borderout = panel(this, "st_borderout");
    mle_pmpt = new QLabel(this);
    mle_pmpt->setObjectName(QStringLiteral("mle_pmpt"));
    st_borderout->setFrameStyle(QFrame::Panel | QFrame::Raised);
    st_borderout->setLineWidth(2);
    setBackground(st_borderout, palette().color(QPalette::Button));
    st_borderin->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    st_borderin->setLineWidth(2);
    setBackground(st_borderin, Qt::white);
    rt::setGeometryUnits(st_borderout, 0, 0, designer::PromptBoxWidth, designer::PromptBoxHeight);
    rt::setGeometryUnits(st_borderin, m_box.wellX, m_box.wellY, m_box.wellWidth, m_box.wellHeight);
    mle_pmpt->setWordWrap(true);
    mle_pmpt->setAutoFillBackground(true);
    setBackground(mle_pmpt, Qt::white);
    mle_pmpt->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mle_pmpt->setStyleSheet(QStringLiteral("color: rgb(0,0,128); font-family: '宋体'; font-size: 9pt;"));
    rt::setGeometryUnits(mle_pmpt, 41, 64, m_box.textWidth, 44);
    // The outer panel covers the whole box and was created after the well, so without this it
    // would hide the well.
    st_borderout->lower();
    mle_pmpt->raise();
}

// The empty Meter tag selects this constructor for derived classes. It sets no object name,
// leaving that to the derived class.
uo_3d_showpmpt::uo_3d_showpmpt(QWidget* parent, Meter) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackground(this, QColor(192, 192, 192));
    rt::resizeUnits(this, designer::MeterWidth, designer::MeterHeight);
    m_box = designer::meterBox(designer::MeterWidth, designer::MeterHeight);
    st_borderin = panel(this, "st_borderin");
    st_borderout = panel(this, "st_borderout");
    mle_pmpt = new QLabel(this);
    mle_pmpt->setObjectName(QStringLiteral("mle_pmpt"));
    setBackground(st_borderout, QColor(192, 192, 192));
    setBackground(st_borderin, QColor(192, 192, 192));
    rt::setGeometryUnits(st_borderout, 0, 0, designer::MeterWidth, designer::MeterHeight);
    rt::setGeometryUnits(st_borderin, m_box.wellX, m_box.wellY, m_box.wellWidth, m_box.wellHeight);
    mle_pmpt->setWordWrap(true);
    mle_pmpt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mle_pmpt->setStyleSheet(QStringLiteral("color: rgb(0,0,128); font-family: '宋体'; font-size: 9pt;"));
    rt::setGeometryUnits(mle_pmpt, 41, 28, m_box.textWidth, 68);
    // Same stacking as in the other constructor: the full-size panel goes to the back, the text to
    // the front.
    st_borderout->lower();
    mle_pmpt->raise();
}

QString uo_3d_showpmpt::promptText() const { return mle_pmpt->text(); }

// Places and sets the text without touching the box's visibility, so a derived class can decide
// that for itself.
void uo_3d_showpmpt::layPrompt(const QString& prompt)
{
    m_place = designer::placePrompt(m_box, prompt);
    // Painting stays off until position and text are both new, so the old text is never drawn in
    // the new place.
    mle_pmpt->setUpdatesEnabled(false);
    // The first prompt replaces the centring set by the plain constructor.
    mle_pmpt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // When there is nothing to show, the last geometry stays and only the text changes.
    if (m_place.visible)
        rt::setGeometryUnits(mle_pmpt, 41, m_place.textY, m_box.textWidth, m_place.textHeight);
    mle_pmpt->setText(prompt);
    mle_pmpt->setUpdatesEnabled(true);
}

void uo_3d_showpmpt::uf_showpmpt(const QString& pmpt_string)
{
    if (pmpt_string.isEmpty()) {
        // Cleared as well as hidden, so promptText() does not return the previous prompt. place()
        // still describes the last one laid out.
        mle_pmpt->setText(QString());
        hide();
        return;
    }
    layPrompt(pmpt_string);
    show();
}
