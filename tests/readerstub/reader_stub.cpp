// A card reader's library as a maker ships its Linux form, for the tests:
// built once per family (READER_RDCARD, READER_TERMB, READER_SDTAPI) under
// the family's file name, with that family's entry points only. It answers
// as a reader with a card placed on it; the environment variable
// TARVO_READER_STUB, read at each call, makes it "no reader" (the port does
// not open) or "no card" (no card is found). Texts are GB18030, as the
// readers write them; the photo is a small BMP.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool state(const char* which)
{
    const char* s = std::getenv("TARVO_READER_STUB");
    return s && std::strcmp(s, which) == 0;
}
[[maybe_unused]] bool noReader() { return state("no reader"); }
[[maybe_unused]] bool noCard() { return state("no card"); }

// The card: name, sex, nation, birth, identity number, address, office,
// start and end of validity.
const char* const kCard[] = {
    "\xca\xbe\xc0\xfd\xb3\xd6\xbf\xa8\xc8\xcb",                     // 示例持卡人
    "\xc5\xae",                                                     // 女
    "\xba\xba",                                                     // 汉
    "19800101",                                                     //
    "000000198001010000",                                           //
    "\xca\xbe\xc0\xfd\xca\xd0\xca\xbe\xc0\xfd\xc2\xb7\x31\xba\xc5", // 示例市示例路1号
    "\xca\xbe\xc0\xfd\xb9\xab\xb0\xb2\xbe\xd6",                     // 示例公安局
    "20200101",                                                     //
    "\xb3\xa4\xc6\xda",                                             // 长期
};
const char* const kNewAddress = "\xca\xbe\xc0\xfd\xca\xd0\xd0\xc2\xc2\xb7\x32\xba\xc5"; // 示例市新路2号

// A 2 x 2 picture, 24 bits a pixel: the file header, the info header and
// two rows of 8 bytes (6 of colour, padded).
[[maybe_unused]] void writePhoto(const std::string& path)
{
    unsigned char bmp[70] = {'B', 'M'};
    auto word = [&bmp](int at, unsigned value) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = (value >> (8 * i)) & 0xff;
    };
    word(2, sizeof bmp);
    word(10, 54); // where the pixels start
    word(14, 40); // the info header's size
    word(18, 2);  // width
    word(22, 2);  // height
    bmp[26] = 1;  // planes
    bmp[28] = 24; // bits a pixel
    word(34, 16); // the pixels' size
    std::memset(bmp + 54, 0x80, 16);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bmp, 1, sizeof bmp, f);
        std::fclose(f);
    }
}

[[maybe_unused]] void writeLines(const std::string& path, const char* const* lines, int count)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        for (int i = 0; i < count; ++i)
            std::fprintf(f, "%s\r\n", lines[i]);
        std::fclose(f);
    }
}

// What a library writes into a caller's buffer; the caller's length is not
// known to it, so it writes no more than the text.
[[maybe_unused]] void put(char* buffer, const char* text, int* length = nullptr)
{
    std::strcpy(buffer, text);
    if (length)
        *length = int(std::strlen(text));
}

} // namespace

#if defined(READER_RDCARD)
// Commands: 65 open, 66 close, 67 find a card, 68 the card's data into
// <prefix>1.txt and <prefix>.bmp, 69 the newest address into <prefix>1.txt.
EXPORT int UCommand1(int* cmd, int* arg0, int* arg1, void* arg2)
{
    constexpr int success = 62171;
    switch (*cmd) {
    case 65: return noReader() ? -1 : success;
    case 66: return success;
    case 67: return noReader() ? -1 : noCard() ? -2 : success;
    case 68: {
        // The file's order: the address before the identity number.
        const char* const lines[] = {kCard[0], kCard[1], kCard[2], kCard[3], kCard[5],
                                     kCard[4], kCard[6], kCard[7], kCard[8]};
        const std::string prefix = static_cast<const char*>(arg2);
        writeLines(prefix + "1.txt", lines, 9);
        writePhoto(prefix + ".bmp");
        return success;
    }
    case 69: {
        const std::string prefix = static_cast<const char*>(arg2);
        writeLines(prefix + "1.txt", &kNewAddress, 1);
        return success;
    }
    }
    (void)arg0;
    (void)arg1;
    return -3;
}
#endif

#if defined(READER_TERMB)
// The card is read into the library, its photo to zp.bmp in the current folder.
EXPORT int CVR_InitComm(int port) { return noReader() || port != 1001 ? 0 : 1; }
EXPORT int CVR_Authenticate() { return noCard() ? 0 : 1; }
EXPORT int CVR_Read_Content(int active)
{
    if (active != 4)
        return 0;
    writePhoto("zp.bmp");
    return 1;
}
EXPORT int CVR_CloseComm() { return 1; }
EXPORT int GetPeopleName(char* s, int* n) { return put(s, kCard[0], n), 1; }
EXPORT int GetPeopleSex(char* s, int* n) { return put(s, kCard[1], n), 1; }
EXPORT int GetPeopleNation(char* s, int* n) { return put(s, kCard[2], n), 1; }
EXPORT int GetPeopleBirthday(char* s, int* n) { return put(s, kCard[3], n), 1; }
EXPORT int GetPeopleAddress(char* s, int* n) { return put(s, kCard[5], n), 1; }
EXPORT int GetPeopleIDCode(char* s, int* n) { return put(s, kCard[4], n), 1; }
EXPORT int GetDepartment(char* s, int* n) { return put(s, kCard[6], n), 1; }
EXPORT int GetStartDate(char* s, int* n) { return put(s, kCard[7], n), 1; }
EXPORT int GetEndDate(char* s, int* n) { return put(s, kCard[8], n), 1; }
#endif

#if defined(READER_SDTAPI)
// The port stays open while the dialog is; the photo goes to photo.bmp.
EXPORT int InitComm(int port) { return noReader() || port < 1001 || port > 1016 ? 0 : 1; }
EXPORT int CloseComm() { return 1; }
EXPORT int Authenticate() { return noCard() ? 0 : 1; }
EXPORT int ReadBaseMsg(char* msg, int* len) { return put(msg, "", len), 1; }
EXPORT int ReadBaseMsgW(char* msg, int* len) { return put(msg, "", len), 1; }
EXPORT int GetSAMIDToStr(char* msg) { return put(msg, "05.01-20200101-0000000001"), 1; }
EXPORT int ReadBaseInfos(char* name, char* gender, char* folk, char* birthday, char* code, char* address, char* agency,
                         char* start, char* end)
{
    char* out[] = {name, gender, folk, birthday, code, address, agency, start, end};
    for (int i = 0; i < 9; ++i)
        put(out[i], kCard[i]);
    writePhoto("photo.bmp");
    return 1;
}
#endif
