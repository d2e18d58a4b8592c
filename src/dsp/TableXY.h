#pragma once

#include <cstdint>

// Piecewise-linear lookup in a table of points sorted by rising x (and, for
// the inverse, rising y): meter scales and response curves. Values beyond the
// table take the end points. The tables are never copied nor owned.

struct TableXYEntry
{
    float x;
    float y;
};

struct TableXY
{
    TableXYEntry* entries;
    int count;

    TableXY(TableXYEntry* entries, int count);
    // y at x; x itself when there is no table.
    float Eval(float x) const;
    // x at y; y itself when there is no table.
    float EvalInv(float y) const;
};

struct TableCXY
{
    TableXYEntry* entries;
    int64_t count;
};

// y at x, as TableXY::Eval.
float TableCXYEval(const TableCXY* table, float x);
