#include "dsp/TableXY.h"

namespace
{
// One lookup for both directions: Key picks the searched coordinate and Value
// the returned one. A table without entries passes the argument through, so a
// missing or empty scale reads nothing out of bounds.
template <float TableXYEntry::*Key, float TableXYEntry::*Value>
float Lookup(const TableXYEntry* e, int64_t n, float k)
{
    if (e == nullptr || n < 1)
        return k;
    if (k <= e[0].*Key)
        return e[0].*Value;
    if (k >= e[n - 1].*Key)
        return e[n - 1].*Value;
    int64_t lo = 0;
    int64_t hi = n - 1;
    while (hi > lo + 1)
    {
        const int64_t mid = (lo + hi) / 2;
        if (e[mid].*Key > k)
            hi = mid;
        else
            lo = mid;
    }
    return (e[hi].*Value - e[lo].*Value) / (e[hi].*Key - e[lo].*Key) * (k - e[lo].*Key) +
           e[lo].*Value;
}
} // namespace

TableXY::TableXY(TableXYEntry* entries_, int count_) : entries(entries_), count(count_) {}

float TableXY::Eval(float x) const
{
    return Lookup<&TableXYEntry::x, &TableXYEntry::y>(entries, count, x);
}

float TableXY::EvalInv(float y) const
{
    return Lookup<&TableXYEntry::y, &TableXYEntry::x>(entries, count, y);
}

float TableCXYEval(const TableCXY* table, float x)
{
    if (table == nullptr)
        return x;
    return Lookup<&TableXYEntry::x, &TableXYEntry::y>(table->entries, table->count, x);
}
