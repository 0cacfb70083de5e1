// The 512-byte text header shared by DST, DSB and the maker's files, and the
// file-name suffix that selects the kind.
#include <cstring>

#include "design/qv_embdecode.h"
#include "uilt/busy_hook.h"

namespace
{

struct label {
    int off;
    const char* text;
};

// clang-format off
const label s_labels[] = {
    {0,   "LA:"},
    {20,  "ST:"},
    {31,  "CO:"},
    {38,  "+X:"},
    {47,  "-X:"},
    {56,  "+Y:"},
    {65,  "-Y:"},
    {74,  "AX:"},
    {84,  "AY:"},
    {94,  "MX:"},
    {104, "MY:"},
    {114, "PD:"},
};
// first byte of each extent field (+X, -X, +Y, -Y), five bytes each
const int s_extent_fields[] = {41, 50, 59, 68};
// carriage returns ending the fields
const int s_crs[] = {19, 30, 37, 46, 55, 64, 73, 83, 93, 103, 113, 123};
// clang-format on

// Blanks are skipped; every other byte adds its value minus '0'.
int32_t read_number(const uint8_t* header, int first, int last)
{
    int32_t n = 0;
    for (int i = first; i <= last; i++) {
        if (header[i] != ' ')
            n = n * 10 + (header[i] - '0');
    }
    return n;
}

// Digits of value, at most `width`, right-aligned with the last at `last`.
void write_digits(uint8_t* header, int last, int64_t value, int width)
{
    int64_t max = 1;
    for (int i = 0; i < width; i++)
        max *= 10;
    if (value < 0)
        value = 0;
    if (value >= max)
        value = max - 1;
    int pos = last;
    do {
        busy_repaint();
        header[pos--] = (uint8_t)('0' + value % 10);
        value /= 10;
    } while (value > 0);
}

void write_signed(uint8_t* header, int sign_at, int last, int32_t value)
{
    header[sign_at] = value < 0 ? '-' : '+';
    write_digits(header, last, value < 0 ? -(int64_t)value : value, 5);
}

}  // namespace

void GetFileSuffix(const char* name, char* suffix)
{
    size_t len = strlen(name);
    if (len < 4) {
        suffix[0] = 0;
        return;
    }
    const char* s = name + len - 4;
    suffix[0] = s[0];
    for (int i = 1; i < 4; i++)
        suffix[i] = (s[i] >= 'a' && s[i] <= 'z') ? (char)(s[i] - 'a' + 'A') : s[i];
    suffix[4] = 0;
}

int JudgeDstDsbHead(const uint8_t* header, _FLOWER_INFO* info)
{
    memset(info, 0, sizeof(*info));
    for (const label& l : s_labels) {
        if (memcmp(header + l.off, l.text, 3) != 0)
            return -1;
    }
    for (int first : s_extent_fields) {
        for (int i = first; i < first + 5; i++) {
            uint8_t c = header[i];
            if (c != ' ' && (c < '0' || c > '9'))
                return -1;
        }
    }
    info->st = read_number(header, 23, 29);
    info->co = (int16_t)read_number(header, 34, 36);
    info->xp = read_number(header, 41, 45);
    info->xn = read_number(header, 50, 54);
    info->yp = read_number(header, 59, 63);
    info->yn = read_number(header, 68, 72);
    if (info->st == 0)
        return -1;
    if (info->xp == 0 && info->xn == 0 && info->yp == 0 && info->yn == 0)
        return -1;
    return 1;
}

void SetDstDsbHeader(const _FLOWER_INFO* info, uint8_t* header)
{
    for (const label& l : s_labels)
        memcpy(header + l.off, l.text, 3);
    memset(header + 3, ' ', 16);
    for (int cr : s_crs)
        header[cr] = '\r';
    write_digits(header, 29, info->st, 7);
    write_digits(header, 36, info->co, 3);
    write_digits(header, 45, info->xp, 5);
    write_digits(header, 54, info->xn, 5);
    write_digits(header, 63, info->yp, 5);
    write_digits(header, 72, info->yn, 5);
    write_signed(header, 77, 82, info->lastx);
    write_signed(header, 87, 92, info->lasty);
    header[97] = '+';
    header[102] = '0';
    header[107] = '+';
    header[112] = '0';
    memcpy(header + 117, "******", 6);
    header[124] = 0x1A;
}
