// The designer's document through random runs of its commands. The first
// byte picks the run: even, only the undoable commands (cut, paste, delete,
// added objects and columns) with selections, copies and refused steps
// among them, and undoing all of them must give the starting text back byte
// for byte; odd, the arranging commands too (moves across bars, band
// heights, stacking, group levels, property changes, key moves and resizes,
// rows and columns, the alignment words, formatting). In both, the layout
// a run leaves must write text that reads back equal, and a refused step
// changes nothing and records nothing.

#include "designer/model/add_object.h"
#include "designer/model/arrange.h"
#include "designer/model/document.h"
#include "designer/model/geometry.h"
#include "designer/model/interaction.h"
#include "designer/model/properties.h"

#include "fuzz/support.h"

#include <QByteArray>
#include <QString>

namespace {

const char* kBase = R"dw(release 1;
rizazarori(units=0 processing=0 color=1073741824)
header(height=100 color="536870912")
detail(height=80 color="16777215")
summary(height=40 color="536870912")
footer(height=50 color="536870912")
table(column=(type=char(20) name=billno dbname="t.BillNO")
 column=(type=decimal(2) name=amount dbname="t.Amount")
 retrieve="SELECT BillNO, Amount FROM t")
group(level=1 header.height=40 trailer.height=30 by=("billno") header.color='536870912' trailer.color='536870912' sort="billno A " )
text(name=t_title visible="1" band=header alignment="2" text="送货单" border="0" color="0" x="40" y="20" height="60" width="400" font.face="宋体" font.height="-12")
text(name=t_group visible="1" band=header.1 text="组" x="10" y="4" height="30" width="200")
column(name=billno visible="0" band=detail id=1 tabsequence=10 x="10" y="8" height="64" width="300")
column(name=amount visible="1" band=detail id=2 tabsequence=20 x="320" y="8" height="64" width="200" format="#,##0.00")
line(name=l_1 visible="1" band=detail x1="0" y1="76" x2="600" y2="76" pen.width="4")
compute(name=c_sum visible="1" band=trailer.1 expression="sum(amount for group 1)" x="320" y="4" height="24" width="200")
text(name=t_fore visible="1" band=foreground text="前" x="10" y="500" height="40" width="100")
text(name=t_foot visible="1" band=footer text="页" x="10" y="4" height="40" width="200")
rectangle(name=r_1 visible="1" band=summary x="10" y="2" height="30" width="300" brush.hatch="7" pen.width="4")
bitmap(name=p_1 visible="1" band=header filename="a.bmp" x="500" y="10" height="60" width="60")
barcode(name=bc_1 visible="1" band=summary value="123" x="400" y="2" height="30" width="300")
)dw";

// Formatting requests as the menu sends them.
const char* kFormat[][2] = {
    {".color", "255"},       {".background.mode", "1"},  {".background.mode", "0"}, {".background.color", "65535"},
    {".border", "'6'"},      {".border", "2"},           {".alignment", "3"},       {".font.weight", "'700'"},
    {".font.italic", "'1'"}, {".font.underline", "'0'"}, {".font.face", "'黑体'"},  {".font.family", "2"},
    {".font.charset", "0"},  {".font.height", "-18"},
};
const char* kWords[] = {"x", "xpos", "xcenter", "ycenter", "y", "ypos", "ymid", "xmid", "width", "height", "X"};

[[noreturn]] void fail(const char* what, const QString& detail) { fuzz::fail("fuzz_designer", what, detail); }

// The group level is past what a run can add: an input holds fewer steps.
const char* kRefused[] = {
    "t_title.band=nowhere",
    "destroy t_nobody",
    "create text(name=t_new band=nowhere)",
    "t_title.x=abc",
    "amount.y=1 amount.band=trailer.4096",
    "create column(name=c9 id=99 band=detail)",
};

const char* kKinds[] = {"text",      "button",         "groupbox", "lineh", "linev", "linex", "ellipse",
                        "rectangle", "roundrectangle", "page",     "date",  "avg",   "sum",   "count"};

// Values a property may take, the awkward ones among them.
const char* kValues[] = {"255", "0",     "x'y\"z~", "a\r\nb", "536870912", "12632255", "1\tif(1=1,0,1)",
                         "",    "t_ren", "bad name"};

// How many commands the byte before an argument picks from.
constexpr uint8_t kOps = 28;

// The base document, read once: every input starts from a copy of it, so
// an input's time goes to its commands, not to reading the base again.
const designer::Document& base()
{
    static const designer::Document* d = [] {
        auto* doc = new designer::Document;
        if (!doc->load(QString::fromUtf8(kBase)))
            std::abort();
        return doc;
    }();
    return *d;
}

const QString& baseText()
{
    static const QString text = base().layout().syntax();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    designer::Document d = base();
    int refusals = 0;
    d.setRefusalHandler([&refusals](const QString&, const QString&) { ++refusals; });
    const bool undoableOnly = (data[0] & 1) == 0;
    const QString& start = baseText();
    int counter = 0;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const uint8_t op = data[i] % kOps;
        const uint8_t arg = data[i + 1];
        const QList<rt::LayoutObject>& objects = d.layout().objects();
        const QString pick = objects.isEmpty() ? QString() : objects[arg % objects.size()].name();
        // A copy shares the layout's data until a step changes it: cheaper
        // than its text, which is written only when a check fails.
        const rt::Layout before = d.layout();
        const qsizetype undo = d.undoRecord().size();
        const int refusedBefore = refusals;
        switch (op) {
        case 0: d.select(pick); break;
        case 1: d.addToSelection(pick); break;
        case 2: d.removeFromSelection(pick); break;
        case 3: d.selectAll(); break;
        case 4: d.copy(); break;
        case 5: d.cut(); break;
        case 6: d.paste([&counter] { return ++counter; }); break;
        case 7: d.deleteSelection(); break;
        case 8: d.undo(); break;
        case 9:
            d.apply(designer::Step::modify(QString::fromLatin1(kRefused[arg % std::size(kRefused)])));
            if (refusals == refusedBefore)
                fail("a step that must be refused was applied",
                     QString::fromLatin1(kRefused[arg % std::size(kRefused)]));
            break;
        case 10: d.trimUndo(); break;
        case 16:
            d.addObject(QString::fromLatin1(kKinds[arg % std::size(kKinds)]), QPoint(arg * 3, arg * 5),
                        [&counter] { return ++counter; });
            break;
        case 17:
            d.addColumns({{d.layout().columnName(1 + arg % 2), 1 + arg % 2}}, QPoint(arg, arg * 4),
                         [&counter] { return ++counter; });
            break;
        default:
            if (undoableOnly)
                break;
            if (op == 11)
                d.move(d.selection(), int(arg % 64) * 7 - 200, int(arg / 4) * 9 - 300, designer::titles::GroupMove);
            else if (op == 12)
                d.setBandHeight(d.bands()[arg % d.bands().size()].bband, arg * 3);
            else if (op == 13 || op == 14)
                d.bringToFront(op == 13);
            else if (op == 18) {
                if (arg & 1)
                    d.addGroup({d.layout().columnName(1 + (arg >> 1) % 2)});
                else
                    d.removeGroup(int(arg >> 1) % 4);
            } else if (op == 19) {
                // One property of an object, a bar or the layout, as the window hands it back.
                QStringList targets{QStringLiteral("rizazarori"), pick};
                for (const designer::BandRecord& b : d.bands())
                    targets << b.bname;
                const designer::PropertySetup s = designer::propertySetup(d, targets[arg % targets.size()]);
                const QString value = QString::fromUtf8(kValues[(arg >> 3) % std::size(kValues)]);
                QMap<QString, QString> columns;
                QMap<int, QString> rows;
                const QStringList form = designer::formColumns(s.form);
                if (!form.isEmpty() && (arg & 4))
                    columns.insert(form[(arg >> 4) % form.size()], value);
                else if (!s.rows.isEmpty())
                    rows.insert((arg >> 4) % s.rows.size(), value);
                designer::applyChange(d, s, designer::buildChange(s, columns, rows));
            } else if (op == 20 || op == 21) {
                // A key command: moves are all or nothing within the page.
                const designer::KeyCommand c = designer::KeyCommand(1 + arg % 22);
                if (const auto m = designer::moveStep(c)) {
                    const std::optional<QString> cmd =
                        designer::keyMoveCommand(d.layout(), d.bands(), d.selection(), m->dx, m->dy);
                    if (cmd)
                        d.apply(designer::Step::modify(*cmd), QStringLiteral("移动失败"));
                } else if (const auto r = designer::resizeStep(c)) {
                    d.apply(designer::Step::modify(designer::resizeCommand(d.layout(), d.selection(), r->dx, r->dy)));
                } else if (const auto s = designer::rowColumnSelection(d.layout(), d.bands(), d.selection(), c)) {
                    d.setSelection(*s);
                }
            } else if (op == 22 || op == 23) {
                d.apply(designer::Step::modify(designer::alignCommand(d.layout(), d.bands(), d.selection(),
                                                                      QString::fromLatin1(kWords[arg % 11]))));
            } else if (op >= 24) {
                const auto& f = kFormat[arg % std::size(kFormat)];
                const QString cmd = designer::formatCommand(d.layout(), d.selection(), QString::fromLatin1(f[0]),
                                                            QString::fromUtf8(f[1]));
                // What the menu sends, the layout takes whole.
                if (!d.apply(designer::Step::modify(cmd)))
                    fail("a formatting command was refused", cmd);
                (void)designer::marksFor(d.layout(), d.selection());
                (void)designer::statusTexts(d.layout(), pick);
            } else {
                designer::Interaction in(d);
                in.press(QPoint(arg * 20, arg * 3), arg & 1);
                in.move(QPoint(arg * 21, arg * 4));
                in.release(QPoint(arg * 22, arg * 5), false);
            }
            break;
        }
        if (refusals != refusedBefore
            && (d.undoRecord().size() > undo || !(d.layout() == before) || d.layout().syntax() != before.syntax()))
            fail("a refused step changed the layout or the undo record", before.syntax() + u'\n' + d.layout().syntax());
        for (const QString& n : d.selection())
            if (!d.layout().object(n) || designer::isSurfaceName(n))
                fail("the selection names an object that is not there", n);
    }
    // The layout the run left writes text that reads back equal. Checked
    // once a run, not after each step: writing and reading the whole layout
    // again cost three times the commands, and every shorter run, which the
    // fuzzer tries as well, checks the state an earlier step left.
    if (d.revision() != base().revision()) {
        const QString text = d.layout().syntax();
        const std::optional<rt::Layout> again = rt::Layout::parse(text);
        if (!again || !(*again == d.layout()))
            fail("the layout does not read back equal", text);
    }
    if (undoableOnly) {
        // Trimming forgets what it dropped: only an untrimmed record leads back.
        bool trimmed = false;
        for (size_t i = 1; i + 1 < size; i += 2)
            trimmed = trimmed || data[i] % kOps == 10;
        if (!trimmed) {
            while (d.undo()) {}
            if (d.layout().syntax() != start)
                fail("undoing everything does not give the starting text", d.layout().syntax());
        }
    }
    return 0;
}
