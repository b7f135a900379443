#pragma once

// The identity-card reader libraries of the three reader families, each
// behind a seam with the library's own entry points: "RdCard.dll"
// (UCommand1), "termb.dll" (thirteen CVR_/Get functions) and "Sdtapi.dll"
// (seven functions). Integers are the libraries' 16-bit ones (UCommand1
// answers 32 bits); texts go by reference in TextBuffer.
//
// Each family opens the Linux form of its maker's library by name, with the
// same entry points (kRdCardLibrary, …): from the program folder (the
// current folder) when it holds the file, else from the system's library
// path. Until one is found the family is the no-reader library, whose
// entries cannot be called (available() false); a test or a simulator may
// install another (FakeCardReader).
//
// The C forms the files are called through (16-bit values of the Windows
// declarations travel as int; an integer by reference points to an int
// that holds the value, so a library that reads or writes 16 bits of it
// gets the same value on this little-endian machine):
//   int UCommand1(int* cmd, int* arg0, int* arg1, int* arg2 | char* text);
//   int CVR_InitComm(int port); int CVR_Authenticate(void);
//   int CVR_Read_Content(int active); int CVR_CloseComm(void);
//   int GetPeopleName(char* strtmp, int* strlen); … GetEndDate alike;
//   int InitComm(int iport); int CloseComm(void); int Authenticate(void);
//   int ReadBaseMsg(char* pmsg, int* len); int ReadBaseMsgW(char*, int*);
//   int ReadBaseInfos(char* name, … nine texts); int GetSAMIDToStr(char*);

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace rt::idcard {

inline const QString kRdCardLibrary = QStringLiteral("libRdCard.so");
inline const QString kTermbLibrary = QStringLiteral("libtermb.so");
inline const QString kSdtapiLibrary = QStringLiteral("libsdtapi.so");

// A text passed by reference: the caller's blanks (or its text), handed to
// the library in the readers' code page (GB18030) with a terminating NUL;
// what the library leaves is read back up to the first NUL.
class TextBuffer {
public:
    explicit TextBuffer(int blanks = 0);
    explicit TextBuffer(const QString& text);

    // The bytes before the terminating NUL that the library may write.
    int capacity() const { return int(m_bytes.size()) - 1; }
    char* data() { return m_bytes.data(); }
    // Back from the library: the bytes up to the first NUL, decoded (not
    // trimmed: blanks the library left stay).
    QString text() const;
    // What a library does: writes text (GB18030), cut to the capacity, and
    // a NUL after it.
    void write(const QString& text);

private:
    QByteArray m_bytes;
};

// "神思": the one entry UCommand1, for a number or a text as the fourth
// argument; every argument by reference. 62171 is success.
class RdCardLibrary {
public:
    virtual ~RdCardLibrary();
    virtual bool available() const = 0;
    virtual qint32 ucommand1i(qint16& cmd, qint16& arg0, qint16& arg1, qint16& arg2) = 0;
    virtual qint32 ucommand1s(qint16& cmd, qint16& arg0, qint16& arg1, TextBuffer& arg2) = 0;
};

// The nine text functions of termb.dll, in the order a read calls them.
enum class TermbText { Name, Sex, Nation, Birthday, Address, IDCode, Department, StartDate, EndDate };
inline constexpr TermbText kTermbTexts[] = {TermbText::Name,       TermbText::Sex,       TermbText::Nation,
                                            TermbText::Birthday,   TermbText::Address,   TermbText::IDCode,
                                            TermbText::Department, TermbText::StartDate, TermbText::EndDate};
// Its entry name: "GetPeopleName" … "GetEndDate".
QString termbEntry(TermbText which);

// "华视": 1 is success.
class TermbLibrary {
public:
    virtual ~TermbLibrary();
    virtual bool available() const = 0;
    virtual qint16 CVR_InitComm(qint16 port) = 0;
    virtual qint16 CVR_Authenticate() = 0;
    virtual qint16 CVR_Read_Content(qint16 active) = 0;
    virtual qint16 CVR_CloseComm() = 0;
    // GetPeopleName … GetEndDate (strtmp, strlen by reference)
    virtual qint16 getText(TermbText which, TextBuffer& strtmp, qint16& strlen) = 0;
};

// The nine texts of ReadBaseInfos, in its order.
struct SdtapiBaseInfos {
    TextBuffer name{31}, gender{3}, folk{10}, birthday{9}, code{19}, address{71}, agency{31}, startdate{9}, enddate{9};
};

// "精伦": 1 is success.
class SdtapiLibrary {
public:
    virtual ~SdtapiLibrary();
    virtual bool available() const = 0;
    virtual qint16 InitComm(qint16 iport) = 0;
    virtual qint16 CloseComm() = 0;
    virtual qint16 Authenticate() = 0;
    virtual qint16 ReadBaseMsg(TextBuffer& pmsg, qint16& len) = 0;
    virtual qint16 ReadBaseInfos(SdtapiBaseInfos& infos) = 0;
    virtual qint16 GetSAMIDToStr(TextBuffer& pmsg) = 0;
    virtual qint16 ReadBaseMsgW(TextBuffer& pmsg, qint16& len) = 0;
};

// A family's library file opened by its name: from folder when it holds
// it, else from the system's library path (an empty folder: only there).
// nullptr when the file is in neither or lacks one of the entry points.
std::unique_ptr<RdCardLibrary> openRdCard(const QString& folder);
std::unique_ptr<TermbLibrary> openTermb(const QString& folder);
std::unique_ptr<SdtapiLibrary> openSdtapi(const QString& folder);

// The libraries in use: an installed one, else the family's file once it
// has been found (looked for again at each call until then), else the
// no-reader library.
RdCardLibrary& rdCard();
TermbLibrary& termb();
SdtapiLibrary& sdtapi();
// Installs one for the process (nullptr: back to the no-reader library)
// and returns the one it replaces; the caller keeps ownership.
RdCardLibrary* setRdCard(RdCardLibrary* library);
TermbLibrary* setTermb(TermbLibrary* library);
SdtapiLibrary* setSdtapi(SdtapiLibrary* library);

// A reader simulator for all three families: answers from a script (per
// entry, queued answers first, then success), texts written into the
// buffers, files written into a folder when an entry is called, and a log
// of every call with its arguments as received. While it lives it is the
// library of every family.
class FakeCardReader : public RdCardLibrary, public TermbLibrary, public SdtapiLibrary {
public:
    FakeCardReader();
    ~FakeCardReader() override;
    FakeCardReader(const FakeCardReader&) = delete;
    FakeCardReader& operator=(const FakeCardReader&) = delete;

    // false: as a library that is not there.
    bool present = true;
    // The folder the files go to; the current folder when empty.
    QString folder;
    // Entry names: "UCommand1:67" (by command code), "CVR_InitComm",
    // "GetPeopleName", "InitComm", "ReadBaseInfos", …
    QHash<QString, QList<int>> answers;
    // The texts an entry writes into its buffers (ReadBaseInfos: nine).
    QHash<QString, QStringList> texts;
    // The files an entry writes when it is called: name and bytes.
    QHash<QString, QList<QPair<QString, QByteArray>>> files;
    // What UCommand1 leaves in its first three arguments.
    std::function<void(qint16& cmd, qint16& arg0, qint16& arg1)> touch;
    // "UCommand1(67,1,8811,9986)", "CVR_InitComm(1001)",
    // "GetPeopleName(255,0)" (a buffer by its capacity), …
    QStringList calls;

    bool available() const override { return present; }
    qint32 ucommand1i(qint16& cmd, qint16& arg0, qint16& arg1, qint16& arg2) override;
    qint32 ucommand1s(qint16& cmd, qint16& arg0, qint16& arg1, TextBuffer& arg2) override;
    qint16 CVR_InitComm(qint16 port) override;
    qint16 CVR_Authenticate() override;
    qint16 CVR_Read_Content(qint16 active) override;
    qint16 CVR_CloseComm() override;
    qint16 getText(TermbText which, TextBuffer& strtmp, qint16& strlen) override;
    qint16 InitComm(qint16 iport) override;
    qint16 CloseComm() override;
    qint16 Authenticate() override;
    qint16 ReadBaseMsg(TextBuffer& pmsg, qint16& len) override;
    qint16 ReadBaseInfos(SdtapiBaseInfos& infos) override;
    qint16 GetSAMIDToStr(TextBuffer& pmsg) override;
    qint16 ReadBaseMsgW(TextBuffer& pmsg, qint16& len) override;

private:
    // The call's answer: the next queued one, else success; its files written.
    int call(const QString& entry, const QString& logged, int success);
    void fill(const QString& entry, const QList<TextBuffer*>& buffers);

    RdCardLibrary* m_rdCard = nullptr;
    TermbLibrary* m_termb = nullptr;
    SdtapiLibrary* m_sdtapi = nullptr;
};

} // namespace rt::idcard
