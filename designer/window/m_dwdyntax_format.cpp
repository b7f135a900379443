// The formatting groups of the designer's menu: colours, alignment of
// several objects, borders, text alignment, font style, face and size. An
// item's event holds its calls, one after the other (";"): a window
// function with its arguments ("wf_dwdyntax_modify||.color|255|true"),
// "mf_check_me" (the item's group marks the item), or "toggle|property|
// value when marked|value when not" (the item sends by its own mark and
// turns it over).

#include "designer/window/m_dwdyntax.h"

namespace designer {

namespace {

// Builds one property call as text: ".color" and "255" give "wf_dwdyntax_modify||.color|255|true".
// The empty piece after the function name is its first argument and has to stay, or the property
// would move into its place. Property and value go in unescaped, so neither may contain "|" or
// ";", which separate arguments and calls.
QString modify(const QString& property, const QString& value)
{
    return QStringLiteral("wf_dwdyntax_modify||") + property + u'|' + value + QStringLiteral("|true");
}

// Fills the fields that every group sets. The event is stored as given, so callers must hand over
// the finished call list. An empty picture is allowed; faces and sizes pass one.
rt::MenuItem item(const QString& name, const QString& text, const QString& picture, const QString& event,
                  const QString& toolbarText)
{
    rt::MenuItem i;
    i.name = name;
    i.text = text;
    i.toolbarPicture = picture;
    i.event = event;
    // Without a text of its own the button shows none (the colour items).
    i.toolbarText = toolbarText.isEmpty() ? QStringLiteral(" ") : toolbarText;
    return i;
}

// One palette row serves both colour groups, so a colour added here turns up in the text and the
// background menu at the same place.
struct Colour {
    // The two item names of a row must differ: placeOf finds an item's group from its name alone,
    // so a name may not occur in two groups.
    const char* fore;
    const char* back;
    const char* text;
    const char* picture;
    // Decimal text of red + 256 * green + 65536 * blue. Brown's 192, 4, 5 gives 192 + 1024 +
    // 327680 = 328896.
    const char* value; // nullptr: transparent
};

// The designer's palette; brown is 192, 4, 5.
constexpr Colour kColours[] = {
    {"m_black", "m_black1", "黑", "image\\black.bmp", "0"},
    {"m_white", "m_white1", "白", "image\\white.bmp", "16777215"},
    {"m_light_oray", "m_light_gray1", "浅灰", "image\\light_gray.bmp", "12632256"},
    {"m_dark_oray", "m_dark_gray1", "深灰", "image\\dark_gray.bmp", "8421504"},
    {"m_red", "m_red1", "红", "red.bmp", "255"},
    {"m_dark_red", "m_dark_red1", "深红", "dark_red.bmp", "128"},
    {"m_green", "m_green1", "绿", "green.bmp", "65280"},
    {"m_dark_green", "m_dark_green1", "深绿", "image\\dark_green.bmp", "32768"},
    {"m_blue", "m_blue1", "兰", "blue.bmp", "16711680"},
    {"m_dark_blue", "m_dark_blue1", "深兰", "dark_blue.bmp", "8388608"},
    {"m_magenta", "m_magenta1", "亮紫", "image\\magenta.bmp", "16711935"},
    {"m_dark_magenta", "m_dark_magenta1", "深紫", "dark_magenta.bmp", "8388736"},
    {"m_cyan", "m_cyan1", "亮兰", "cyan.bmp", "16776960"},
    {"m_dark_cyan", "m_dark_cyan1", "兰绿", "image\\dark_cyan.bmp", "8421376"},
    {"m_yellow", "m_yellow1", "黄", "image\\yellow.bmp", "65535"},
    {"m_brown", "m_brown1", "棕", "image\\brown.bmp", "328896"},
    {"m_empty", "m_empty1", "透明", "image\\empty.bmp", nullptr},
};

// Makes one item per palette row, in palette order. Since mf_check_me marks by position, that
// order is also the index of the marked item.
QList<rt::MenuItem> colourItems(bool background)
{
    QList<rt::MenuItem> out;
    for (const Colour& c : kColours) {
        QString event = QStringLiteral("mf_check_me;");
        // Transparent has no colour to send, so in both groups its event only sets the background
        // mode to 1. A real background colour therefore sets the mode back to 0 before its colour;
        // red becomes mode 0, then ".background.color" 255. A text colour leaves the mode alone.
        if (!c.value)
            event += modify(QStringLiteral(".background.mode"), QStringLiteral("1"));
        else if (background)
            event += modify(QStringLiteral(".background.mode"), QStringLiteral("0")) + u';'
                + modify(QStringLiteral(".background.color"), QString::fromLatin1(c.value));
        else
            event += modify(QStringLiteral(".color"), QString::fromLatin1(c.value));
        // The empty last argument makes item() put a single space on the button, so a colour shows
        // by its picture only.
        out << item(QString::fromLatin1(background ? c.back : c.fore), QString::fromUtf8(c.text),
                    QString::fromLatin1(c.picture), event, QString());
    }
    return out;
}

// Turns rows of name, text, picture and value into items whose menu text is also their toolbar
// text. With check set, choosing an item also marks it within its group.
QList<rt::MenuItem> withOwnText(std::initializer_list<std::array<const char*, 4>> rows, const QString& property,
                                bool check)
{
    QList<rt::MenuItem> out;
    for (const auto& [name, text, picture, value] : rows) {
        // An empty property selects the other kind of call: the value then becomes the sole
        // argument of wf_multi_modify, as in "wf_multi_modify|xcenter", instead of a property's
        // new value.
        const QString call = property.isEmpty() ? QStringLiteral("wf_multi_modify|") + QString::fromLatin1(value)
                                                : modify(property, QString::fromLatin1(value));
        // The mark comes first in the event, ahead of the call that changes the property.
        out << item(QString::fromLatin1(name), QString::fromUtf8(text), QString::fromLatin1(picture),
                    check ? QStringLiteral("mf_check_me;") + call : call, QString::fromUtf8(text));
    }
    return out;
}

} // namespace

QList<rt::MenuItem> forecolorItems() { return colourItems(false); }
QList<rt::MenuItem> backgroundItems() { return colourItems(true); }

// These items act once on several objects and describe no lasting state, so they are built without
// mf_check_me and none of them stays marked.
QList<rt::MenuItem> allinlineItems()
{
    return withOwnText({{"m_left", "左对齐", "alignleft!", "x"},
                        {"m_right", "右对齐", "alignright!", "xpos"},
                        {"m_center_v", "水平居中", "alignhcenter!", "xcenter"},
                        {"m_center_h", "垂直居中", "alignvcenter!", "ycenter"},
                        {"m_up", "上对齐", "aligntop!", "y"},
                        {"m_down", "下对齐", "alignbottom!", "ypos"},
                        {"m_mid_h", "垂直间距", "spacevertical!", "ymid"},
                        {"m_mid_v", "水平间距", "spacehorizontal!", "xmid"},
                        {"m_width", "宽对齐", "sizehorizontal!", "width"},
                        {"m_height", "高对齐", "sizevertical!", "height"}},
                       QString(), false);
}

// The fourth column is the value for ".border"; m_resize yields
// "mf_check_me;wf_dwdyntax_modify||.border|3|true".
QList<rt::MenuItem> borderItems()
{
    return withOwnText({{"m_none", "无边框", "bordernone!", "0"},
                        {"m_shadow", "带阴影边框", "bordershadowbox!", "1"},
                        {"m_rectangle", "方框", "borderbox!", "2"},
                        {"m_resize", "可变大小边框", "borderresize!", "3"},
                        {"m_line1", "带下划线边框", "borderunderline!", "4"},
                        {"m_3d_lowered", "立体凹进边框", "border3dlowered!", "5"},
                        {"m_3d_raised", "立体凸出边框", "border3draised!", "'6'"}},
                       QStringLiteral(".border"), true);
}

// Text alignment inside an object, unlike allinlineItems, which lines objects up with each other.
// The names m_left1 and m_right1 keep these items apart from m_left and m_right there.
QList<rt::MenuItem> alignmentItems()
{
    return withOwnText({{"m_left1", "左对齐", "left!", "0"},
                        {"m_right1", "右对齐", "right!", "1"},
                        {"m_center", "居中", "center!", "2"},
                        {"m_justified", "两端对齐", "justify!", "3"}},
                       QStringLiteral(".alignment"), true);
}

// Bold, italic and underline can be on together, so their events hold no mf_check_me; each item
// turns its own mark over.
QList<rt::MenuItem> styleItems()
{
    QList<rt::MenuItem> out;
    for (const auto& [name, text, picture, property, off, on] : std::initializer_list<std::array<const char*, 6>>{
             {"m_bold", "粗体", "bold!", ".font.weight", "'400'", "'700'"},
             {"m_italic", "斜体", "italic!", ".font.italic", "'0'", "'1'"},
             {"m_underline1", "下划线", "underline!", ".font.underline", "'0'", "'1'"}}) {
        // The off value comes first because it is the one sent while the item is marked. Bold
        // becomes "toggle|.font.weight|'400'|'700'": marked sends '400', unmarked sends '700'.
        out << item(
            QString::fromLatin1(name), QString::fromUtf8(text), QString::fromLatin1(picture),
            QStringLiteral("toggle|%1|%2|%3").arg(QLatin1String(property), QLatin1String(off), QLatin1String(on)),
            QString::fromUtf8(text));
    }
    // Set on the stored item after the loop, so just the first of the three gets it. first() needs
    // a non-empty list, which the fixed rows guarantee.
    out.first().toolbarSpace = 2;
    return out;
}

// Builds an item for each typeface. The caption is normally also the face name that is sent, so
// changing a caption changes the font applied.
QList<rt::MenuItem> fontItems()
{
    // Each row holds the item name, the caption and the value sent for ".font.family".
    static const std::array<const char*, 3> faces[] = {
        {"m_arial", "Arial", "2"},       {"m_couriernew", "Courier New", "1"},
        {"m_system", "System", "0"},     {"m_timesnewroman", "Times New Roman", "0"},
        {"m_fst", "仿宋体_GB2312", "1"}, {"m_st", "宋体", "0"},
        {"m_ht", "黑体", "0"},           {"m_kt", "楷体_GB2312", "1"},
        {"m_条码", "Code 128", "1"},     {"m_方正等线", "方正等线", "1"},
        {"m_0", "方正舒体", "1"},        {"m_方正姚体", "方正姚体", "1"},
        {"m_仿宋", "仿宋", "1"},         {"m_2", "华文彩云", "1"},
        {"m_华文仿宋", "华文仿宋", "1"}, {"m_华文行楷", "华文行楷", "1"},
        {"m_华文琥珀", "华文琥珀", "1"}, {"m_华文楷体", "华文楷体", "1"},
        {"m_华文", "华文隶书", "1"},     {"m_华文宋体", "华文宋体", "1"},
        {"m_华文细黑", "华文细黑", "1"}, {"m_华文新魏", "华文新魏", "1"},
        {"m_华文中宋", "华文中宋", "1"}, {"m_楷体", "楷体", "1"},
        {"m_隶书", "隶书", "1"},         {"m_微软雅黑", "微软雅黑", "1"},
        {"m_幼圆", "幼圆", "1"},         {"m_综简", "综简", "1"},
    };
    QList<rt::MenuItem> out;
    for (const auto& [name, text, family] : faces) {
        const QString caption = QString::fromUtf8(text);
        // 综简 applies the face it abbreviates.
        const QString face = caption == u"综简" ? QStringLiteral("汉仪综艺体简") : caption;
        // Family goes first, then the face in single quotes. For 宋体 the event starts
        // "wf_dwdyntax_modify||.font.family|0|true;wf_dwdyntax_modify||.font.face|'宋体'|true".
        QString event = modify(QStringLiteral(".font.family"), QString::fromLatin1(family)) + u';'
            + modify(QStringLiteral(".font.face"), u'\'' + face + u'\'');
        // The barcode face alone also sets the character set. The test is on the caption, so
        // renaming that caption would drop this call.
        if (caption == u"Code 128")
            event += u';' + modify(QStringLiteral(".font.charset"), QStringLiteral("0"));
        // In this group the mark comes last, after the property calls, while the other marking
        // groups put it first.
        event += QStringLiteral(";mf_check_me");
        // Several of the names contain Chinese characters, so they are read as UTF-8 here;
        // fromLatin1, which serves the plain names elsewhere, would garble them.
        out << item(QString::fromUtf8(name), caption, QString(), event, QString());
    }
    return out;
}

// The sizes in the loop are the whole menu, in menu order; name, caption and value are all derived
// from the number.
QList<rt::MenuItem> fontsizeItems()
{
    QList<rt::MenuItem> out;
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
        const QString caption = QString::number(size);
        // Size 6 is named m_1, while the others take their number, such as m_12. The value is the
        // caption with a minus sign, so 12 sends ".font.height|-12".
        out << item(size == 6 ? QStringLiteral("m_1") : QStringLiteral("m_") + caption, caption, QString(),
                    QStringLiteral("mf_check_me;") + modify(QStringLiteral(".font.height"), u'-' + caption), QString());
    }
    return out;
}

} // namespace designer
