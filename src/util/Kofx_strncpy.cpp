/*
 * strncpy pads up to n - 1 bytes; the last byte is then set to zero, e.g. n = 1 gives "".
 */
#include "util/Kofx_strncpy.h"

#include <cstring>

void Kofx_strncpy(char* dst, const char* src, int n)
{
    if (n <= 0 || dst == nullptr)
        return;
    std::strncpy(dst, src != nullptr ? src : "", static_cast<size_t>(n - 1));
    dst[n - 1] = 0;
}
