#include "runtime/platform/idcard/idcard.h"

#include "runtime/core/textfile.h"

#include <QDir>
#include <QFile>

namespace rt::idcard {

TextBuffer::TextBuffer(int blanks) : m_bytes(std::max(0, blanks), ' ') { m_bytes.append('\0'); }

TextBuffer::TextBuffer(const QString& text) : m_bytes(toGb18030(text)) { m_bytes.append('\0'); }

QString TextBuffer::text() const
{
    const qsizetype nul = m_bytes.indexOf('\0');
    return fromGb18030(nul < 0 ? m_bytes : m_bytes.left(nul));
}

void TextBuffer::write(const QString& text)
{
    // Cut whole characters, as a library writing its own text does.
    QString t = text;
    QByteArray bytes = toGb18030(t);
    while (bytes.size() > capacity() && !t.isEmpty()) {
        t.chop(1);
        bytes = toGb18030(t);
    }
    std::copy(bytes.cbegin(), bytes.cend(), m_bytes.begin());
    m_bytes[bytes.size()] = '\0';
}

QString termbEntry(TermbText which)
{
    switch (which) {
    case TermbText::Name: return QStringLiteral("GetPeopleName");
    case TermbText::Sex: return QStringLiteral("GetPeopleSex");
    case TermbText::Nation: return QStringLiteral("GetPeopleNation");
    case TermbText::Birthday: return QStringLiteral("GetPeopleBirthday");
    case TermbText::Address: return QStringLiteral("GetPeopleAddress");
    case TermbText::IDCode: return QStringLiteral("GetPeopleIDCode");
    case TermbText::Department: return QStringLiteral("GetDepartment");
    case TermbText::StartDate: return QStringLiteral("GetStartDate");
    case TermbText::EndDate: return QStringLiteral("GetEndDate");
    }
    return {};
}

RdCardLibrary::~RdCardLibrary() = default;
TermbLibrary::~TermbLibrary() = default;
SdtapiLibrary::~SdtapiLibrary() = default;

namespace {

// No reader library is loaded: nothing can be called. The dialog asks
// available() first; a call that comes anyway fails like a reader that
// answered no.
class NoReader : public RdCardLibrary, public TermbLibrary, public SdtapiLibrary {
public:
    bool available() const override { return false; }
    qint32 ucommand1i(qint16&, qint16&, qint16&, qint16&) override { return -1; }
    qint32 ucommand1s(qint16&, qint16&, qint16&, TextBuffer&) override { return -1; }
    qint16 CVR_InitComm(qint16) override { return 0; }
    qint16 CVR_Authenticate() override { return 0; }
    qint16 CVR_Read_Content(qint16) override { return 0; }
    qint16 CVR_CloseComm() override { return 0; }
    qint16 getText(TermbText, TextBuffer&, qint16&) override { return 0; }
    qint16 InitComm(qint16) override { return 0; }
    qint16 CloseComm() override { return 0; }
    qint16 Authenticate() override { return 0; }
    qint16 ReadBaseMsg(TextBuffer&, qint16&) override { return 0; }
    qint16 ReadBaseInfos(SdtapiBaseInfos&) override { return 0; }
    qint16 GetSAMIDToStr(TextBuffer&) override { return 0; }
    qint16 ReadBaseMsgW(TextBuffer&, qint16&) override { return 0; }
};

NoReader& noReader()
{
    static NoReader r;
    return r;
}

RdCardLibrary* g_rdCard = nullptr;
TermbLibrary* g_termb = nullptr;
SdtapiLibrary* g_sdtapi = nullptr;

template <class L> L* swap(L*& slot, L* library)
{
    L* old = slot;
    slot = library;
    return old;
}

} // namespace

RdCardLibrary& rdCard() { return g_rdCard ? *g_rdCard : noReader(); }
TermbLibrary& termb() { return g_termb ? *g_termb : noReader(); }
SdtapiLibrary& sdtapi() { return g_sdtapi ? *g_sdtapi : noReader(); }
RdCardLibrary* setRdCard(RdCardLibrary* library) { return swap(g_rdCard, library); }
TermbLibrary* setTermb(TermbLibrary* library) { return swap(g_termb, library); }
SdtapiLibrary* setSdtapi(SdtapiLibrary* library) { return swap(g_sdtapi, library); }

FakeCardReader::FakeCardReader()
{
    m_rdCard = setRdCard(this);
    m_termb = setTermb(this);
    m_sdtapi = setSdtapi(this);
}

FakeCardReader::~FakeCardReader()
{
    setRdCard(m_rdCard);
    setTermb(m_termb);
    setSdtapi(m_sdtapi);
}

int FakeCardReader::call(const QString& entry, const QString& logged, int success)
{
    calls << logged;
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    for (const auto& [name, bytes] : files.value(entry)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    QList<int>& queue = answers[entry];
    return queue.isEmpty() ? success : queue.takeFirst();
}

void FakeCardReader::fill(const QString& entry, const QList<TextBuffer*>& buffers)
{
    const QStringList t = texts.value(entry);
    for (int i = 0; i < buffers.size() && i < t.size(); ++i)
        buffers.at(i)->write(t.at(i));
}

qint32 FakeCardReader::ucommand1i(qint16& cmd, qint16& arg0, qint16& arg1, qint16& arg2)
{
    const QString entry = QStringLiteral("UCommand1:%1").arg(cmd);
    const int rc = call(entry, QStringLiteral("UCommand1(%1,%2,%3,%4)").arg(cmd).arg(arg0).arg(arg1).arg(arg2), 62171);
    if (touch)
        touch(cmd, arg0, arg1);
    return rc;
}

qint32 FakeCardReader::ucommand1s(qint16& cmd, qint16& arg0, qint16& arg1, TextBuffer& arg2)
{
    const QString entry = QStringLiteral("UCommand1:%1").arg(cmd);
    const int rc =
        call(entry, QStringLiteral("UCommand1(%1,%2,%3,%4)").arg(cmd).arg(arg0).arg(arg1).arg(arg2.text()), 62171);
    if (touch)
        touch(cmd, arg0, arg1);
    return rc;
}

qint16 FakeCardReader::CVR_InitComm(qint16 port)
{
    return qint16(call(QStringLiteral("CVR_InitComm"), QStringLiteral("CVR_InitComm(%1)").arg(port), 1));
}

qint16 FakeCardReader::CVR_Authenticate()
{
    return qint16(call(QStringLiteral("CVR_Authenticate"), QStringLiteral("CVR_Authenticate()"), 1));
}

qint16 FakeCardReader::CVR_Read_Content(qint16 active)
{
    return qint16(call(QStringLiteral("CVR_Read_Content"), QStringLiteral("CVR_Read_Content(%1)").arg(active), 1));
}

qint16 FakeCardReader::CVR_CloseComm()
{
    return qint16(call(QStringLiteral("CVR_CloseComm"), QStringLiteral("CVR_CloseComm()"), 1));
}

qint16 FakeCardReader::getText(TermbText which, TextBuffer& strtmp, qint16& strlen)
{
    const QString entry = termbEntry(which);
    const int rc = call(entry, QStringLiteral("%1(%2,%3)").arg(entry).arg(strtmp.capacity()).arg(strlen), 1);
    fill(entry, {&strtmp});
    return qint16(rc);
}

qint16 FakeCardReader::InitComm(qint16 iport)
{
    return qint16(call(QStringLiteral("InitComm"), QStringLiteral("InitComm(%1)").arg(iport), 1));
}

qint16 FakeCardReader::CloseComm()
{
    return qint16(call(QStringLiteral("CloseComm"), QStringLiteral("CloseComm()"), 1));
}

qint16 FakeCardReader::Authenticate()
{
    return qint16(call(QStringLiteral("Authenticate"), QStringLiteral("Authenticate()"), 1));
}

qint16 FakeCardReader::ReadBaseMsg(TextBuffer& pmsg, qint16& len)
{
    return qint16(
        call(QStringLiteral("ReadBaseMsg"), QStringLiteral("ReadBaseMsg(%1,%2)").arg(pmsg.capacity()).arg(len), 1));
}

qint16 FakeCardReader::ReadBaseInfos(SdtapiBaseInfos& i)
{
    const QList<TextBuffer*> all = {&i.name,    &i.gender, &i.folk,      &i.birthday, &i.code,
                                    &i.address, &i.agency, &i.startdate, &i.enddate};
    QStringList sizes;
    for (TextBuffer* b : all)
        sizes << QString::number(b->capacity());
    const int rc = call(QStringLiteral("ReadBaseInfos"), QStringLiteral("ReadBaseInfos(%1)").arg(sizes.join(u',')), 1);
    fill(QStringLiteral("ReadBaseInfos"), all);
    return qint16(rc);
}

qint16 FakeCardReader::GetSAMIDToStr(TextBuffer& pmsg)
{
    return qint16(call(QStringLiteral("GetSAMIDToStr"), QStringLiteral("GetSAMIDToStr(%1)").arg(pmsg.capacity()), 1));
}

qint16 FakeCardReader::ReadBaseMsgW(TextBuffer& pmsg, qint16& len)
{
    return qint16(
        call(QStringLiteral("ReadBaseMsgW"), QStringLiteral("ReadBaseMsgW(%1,%2)").arg(pmsg.capacity()).arg(len), 1));
}

} // namespace rt::idcard
