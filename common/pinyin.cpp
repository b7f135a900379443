#include "common/pinyin.h"

#include "runtime/core/builtins.h"
#include "runtime/core/textfile.h"
#include "runtime/sql/transaction.h"

namespace {

struct Boundary {
    quint16 gb; // GB2312 code, first byte high
    char letter;
};

// From the top down: the first character, in GB2312 order, of each initial.
// I, U and V begin no syllable.
constexpr Boundary kBoundaries[] = {
    {0xD4D1, 'Z'}, // 匝
    {0xD1BE, 'Y'}, // 丫
    {0xCFA6, 'X'}, // 夕
    {0xCDDB, 'W'}, // 哇
    {0xCBFB, 'T'}, // 他
    {0xC8F6, 'S'}, // 撒
    {0xC8BB, 'R'}, // 然
    {0xC6DF, 'Q'}, // 七
    {0xC5BF, 'P'}, // 趴
    {0xC5B6, 'O'}, // 哦
    {0xC4C3, 'N'}, // 拿
    {0xC2E8, 'M'}, // 妈
    {0xC0AA, 'L'}, // 廓
    {0xBFA7, 'K'}, // 咖
    {0xBCA5, 'J'}, // 讥
    {0xB9FE, 'H'}, // 哈
    {0xB8C2, 'G'}, // 嘎
    {0xB7A2, 'F'}, // 发
    {0xB6EF, 'E'}, // 讹
    {0xB4EE, 'D'}, // 搭
    {0xB2C1, 'C'}, // 擦
    {0xB0CB, 'B'}, // 八
    {0xB0A2, 'A'}, // 阿
};

// The GB2312 code of one character, or 0 when GB2312 has none for it (GBK and
// GB18030 extensions included: their places say nothing about pronunciation).
quint16 gb2312Code(QStringView ch)
{
    const QByteArray bytes = rt::toGb18030(ch.toString());
    if (bytes.size() != 2)
        return 0;
    const auto hi = quint8(bytes[0]);
    const auto lo = quint8(bytes[1]);
    if (hi < 0xA1 || hi > 0xF7 || lo < 0xA1 || lo > 0xFE)
        return 0;
    return quint16(hi << 8 | lo);
}

} // namespace

QString f_getpy(const rt::Value& as_str)
{
    if (as_str.isNull())
        return {};
    const QString text = as_str.toString();
    QString code;
    code.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView ch = QStringView(text).sliced(i, n);
        i += n - 1;
        if (ch[0].unicode() < 0x80) {
            code += ch;
            continue;
        }
        const quint16 gb = gb2312Code(ch);
        QChar letter;
        for (const Boundary& b : kBoundaries) {
            if (gb >= b.gb) {
                letter = QLatin1Char(b.letter);
                break;
            }
        }
        if (letter.isNull())
            code += ch;
        else
            code += letter;
    }
    return code;
}

QString f_cncode(const rt::Value& as_inputstring)
{
    rt::Transaction& t = rt::sqlca();
    // Looked up first: a database without the routine answers "" with no
    // failed statement, in the server's log or in the work pending.
    if (!t.functionExists(QStringLiteral("USP_GetPinYin")))
        return {};
    QList<rt::Value> row;
    if (t.selectIntoAside(QStringLiteral("SELECT USP_GetPinYin(?)"), {as_inputstring}, row) != 0)
        return {};
    return rt::trim(row.value(0)).toString();
}
