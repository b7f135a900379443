// The MHTML reader of the help window: parse an archive, pick its page,
// look up every part the way a page refers to it, decode texts.
// Invariants checked (a breach aborts):
//   - the page, and every part found by reference, is one of the parts;
//   - a part is found again by its Content-ID ("cid:…") and location;
//   - quoted-printable decoding never makes a body longer.

#include "runtime/ui/webbrowser.h"

#include "fuzz/support.h"

#include <QByteArray>
#include <QString>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail) { fuzz::fail("fuzz_mhtml", what, detail); }

bool isPartOf(const rt::MhtArchive& a, const rt::MhtPart* p)
{
    for (const rt::MhtPart& q : a.parts()) {
        if (&q == p)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (rt::decodeQuotedPrintable(bytes).size() > bytes.size())
        fail("quoted-printable decoding grew the text", QString::fromLatin1(bytes.left(200)));

    const rt::MhtArchive a = rt::MhtArchive::parse(bytes);
    const rt::MhtPart* page = a.mainPart();
    if (a.isEmpty() != (page == nullptr) || (page && !isPartOf(a, page)))
        fail("the page is not a part of the archive", QString());
    if (page)
        (void)rt::MhtArchive::text(*page);
    int n = 0;
    for (const rt::MhtPart& p : a.parts()) {
        if (++n > 16)
            break;
        if (!p.contentId.isEmpty() && !p.contentId.contains(u'%')) {
            const rt::MhtPart* byId = a.find(QStringLiteral("cid:") + p.contentId);
            if (byId && byId->contentId != p.contentId)
                fail("a part found by its Content-ID has another one", p.contentId);
        }
        // A location written "cid:…" is read as a Content-ID reference.
        if (!p.location.trimmed().isEmpty() && !p.location.trimmed().startsWith(u"cid:", Qt::CaseInsensitive)) {
            const rt::MhtPart* byLocation = a.find(p.location);
            if (!byLocation || !isPartOf(a, byLocation))
                fail("a part is not found by its own location", p.location);
        }
        if (p.contentType.startsWith(u"text/"))
            (void)rt::MhtArchive::text(p);
        (void)rt::localFileOfAddress(p.location);
    }
    return 0;
}
