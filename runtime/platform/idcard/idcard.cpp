#include "runtime/platform/idcard/idcard.h"

#include "runtime/core/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <iterator>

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

// A maker's library file, opened for good (its entries are kept), from the
// folder or by its bare name from the system's library path.
void* openFile(const QString& folder, const QString& file)
{
    if (!folder.isEmpty()) {
        const QString path = QDir(folder).filePath(file);
        if (QFileInfo(path).isFile())
            if (void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
                return handle;
    }
    return dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
}

// Resolves every entry into its slot; false when one is missing.
template <typename... Fn> bool resolve(void* handle, std::pair<const char*, Fn**>... entries)
{
    return ((*entries.second = reinterpret_cast<Fn*>(dlsym(handle, entries.first))) && ...);
}

// An integer by reference: an int holding the 16-bit value, read back as 16 bits.
struct ByRef {
    explicit ByRef(qint16& v) : value(v), wide(v) {}
    ~ByRef() { value = qint16(wide); }
    ByRef(const ByRef&) = delete;
    ByRef& operator=(const ByRef&) = delete;
    int* operator()() { return &wide; }
    qint16& value;
    int wide;
};

class RdCardFile : public RdCardLibrary {
public:
    using UCommand1 = int(int*, int*, int*, void*);
    UCommand1* ucommand1 = nullptr;

    bool available() const override { return true; }
    qint32 ucommand1i(qint16& cmd, qint16& arg0, qint16& arg1, qint16& arg2) override
    {
        ByRef c(cmd), a0(arg0), a1(arg1), a2(arg2);
        return ucommand1(c(), a0(), a1(), a2());
    }
    qint32 ucommand1s(qint16& cmd, qint16& arg0, qint16& arg1, TextBuffer& arg2) override
    {
        ByRef c(cmd), a0(arg0), a1(arg1);
        return ucommand1(c(), a0(), a1(), arg2.data());
    }
};

class TermbFile : public TermbLibrary {
public:
    using ByValue = int(int);
    using Plain = int();
    using Text = int(char*, int*);
    ByValue *initComm = nullptr, *readContent = nullptr;
    Plain *authenticate = nullptr, *closeComm = nullptr;
    Text* texts[std::size(kTermbTexts)] = {};

    bool available() const override { return true; }
    qint16 CVR_InitComm(qint16 port) override { return qint16(initComm(port)); }
    qint16 CVR_Authenticate() override { return qint16(authenticate()); }
    qint16 CVR_Read_Content(qint16 active) override { return qint16(readContent(active)); }
    qint16 CVR_CloseComm() override { return qint16(closeComm()); }
    qint16 getText(TermbText which, TextBuffer& strtmp, qint16& strlen) override
    {
        ByRef len(strlen);
        return qint16(texts[int(which)](strtmp.data(), len()));
    }
};

class SdtapiFile : public SdtapiLibrary {
public:
    using ByValue = int(int);
    using Plain = int();
    using Message = int(char*, int*);
    using Infos = int(char*, char*, char*, char*, char*, char*, char*, char*, char*);
    using Sam = int(char*);
    ByValue* initComm = nullptr;
    Plain *closeComm = nullptr, *authenticate = nullptr;
    Message *readBaseMsg = nullptr, *readBaseMsgW = nullptr;
    Infos* readBaseInfos = nullptr;
    Sam* samId = nullptr;

    bool available() const override { return true; }
    qint16 InitComm(qint16 iport) override { return qint16(initComm(iport)); }
    qint16 CloseComm() override { return qint16(closeComm()); }
    qint16 Authenticate() override { return qint16(authenticate()); }
    qint16 ReadBaseMsg(TextBuffer& pmsg, qint16& len) override
    {
        ByRef l(len);
        return qint16(readBaseMsg(pmsg.data(), l()));
    }
    qint16 ReadBaseInfos(SdtapiBaseInfos& i) override
    {
        return qint16(readBaseInfos(i.name.data(), i.gender.data(), i.folk.data(), i.birthday.data(), i.code.data(),
                                    i.address.data(), i.agency.data(), i.startdate.data(), i.enddate.data()));
    }
    qint16 GetSAMIDToStr(TextBuffer& pmsg) override { return qint16(samId(pmsg.data())); }
    qint16 ReadBaseMsgW(TextBuffer& pmsg, qint16& len) override
    {
        ByRef l(len);
        return qint16(readBaseMsgW(pmsg.data(), l()));
    }
};

RdCardLibrary* g_rdCard = nullptr;
TermbLibrary* g_termb = nullptr;
SdtapiLibrary* g_sdtapi = nullptr;

// The family's file once found; looked for in the current folder until then.
template <class L> L& found(std::unique_ptr<L>& file, std::unique_ptr<L> (*open)(const QString&))
{
    if (!file)
        file = open(QDir::currentPath());
    return file ? *file : static_cast<L&>(noReader());
}

template <class L> L* swap(L*& slot, L* library)
{
    L* old = slot;
    slot = library;
    return old;
}

} // namespace

std::unique_ptr<RdCardLibrary> openRdCard(const QString& folder)
{
    void* handle = openFile(folder, kRdCardLibrary);
    auto lib = std::make_unique<RdCardFile>();
    if (!handle || !resolve(handle, std::pair{"UCommand1", &lib->ucommand1}))
        return nullptr;
    return lib;
}

std::unique_ptr<TermbLibrary> openTermb(const QString& folder)
{
    void* handle = openFile(folder, kTermbLibrary);
    auto lib = std::make_unique<TermbFile>();
    if (!handle
        || !resolve(handle, std::pair{"CVR_InitComm", &lib->initComm},
                    std::pair{"CVR_Authenticate", &lib->authenticate}, std::pair{"CVR_Read_Content", &lib->readContent},
                    std::pair{"CVR_CloseComm", &lib->closeComm}))
        return nullptr;
    for (TermbText t : kTermbTexts) {
        const QByteArray entry = termbEntry(t).toLatin1();
        if (!resolve(handle, std::pair{entry.constData(), &lib->texts[int(t)]}))
            return nullptr;
    }
    return lib;
}

std::unique_ptr<SdtapiLibrary> openSdtapi(const QString& folder)
{
    void* handle = openFile(folder, kSdtapiLibrary);
    auto lib = std::make_unique<SdtapiFile>();
    if (!handle
        || !resolve(handle, std::pair{"InitComm", &lib->initComm}, std::pair{"CloseComm", &lib->closeComm},
                    std::pair{"Authenticate", &lib->authenticate}, std::pair{"ReadBaseMsg", &lib->readBaseMsg},
                    std::pair{"ReadBaseInfos", &lib->readBaseInfos}, std::pair{"GetSAMIDToStr", &lib->samId},
                    std::pair{"ReadBaseMsgW", &lib->readBaseMsgW}))
        return nullptr;
    return lib;
}

RdCardLibrary& rdCard()
{
    static std::unique_ptr<RdCardLibrary> file;
    return g_rdCard ? *g_rdCard : found(file, &openRdCard);
}

TermbLibrary& termb()
{
    static std::unique_ptr<TermbLibrary> file;
    return g_termb ? *g_termb : found(file, &openTermb);
}

SdtapiLibrary& sdtapi()
{
    static std::unique_ptr<SdtapiLibrary> file;
    return g_sdtapi ? *g_sdtapi : found(file, &openSdtapi);
}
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
