// Utf8: a table-free decoder that checks each continuation byte against the lead byte's range.
#include "platform/paint/Utf8.h"

namespace paint {

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte, which rules out overlong forms,
        // surrogates and values past U+10FFFF in one check.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t value = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        if (length == 0) {  // continuation byte without a lead, C0, C1 or F5..FF
            out.push_back(kReplacementCharacter);
            ++i;
            continue;
        }
        size_t used = 1;
        bool complete = true;
        for (int k = 1; k < length; ++k) {
            if (i + used >= n) {
                complete = false;
                break;
            }
            const unsigned char b = static_cast<unsigned char>(utf8[i + used]);
            if (b < low || b > high) {
                complete = false;
                break;
            }
            value = (value << 6) | (b & 0x3F);
            ++used;
            low = 0x80;
            high = 0xBF;
        }
        // An ill-formed sequence is replaced once; the byte that broke it starts afresh.
        out.push_back(complete ? value : kReplacementCharacter);
        i += used;
    }
    return out;
}

}  // namespace paint
