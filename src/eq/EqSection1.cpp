/*
 * Runs a first-order section in direct form II through the shared section loops. Sec1 holds one
 * state value, taken from a channel's state slot and written back by Store. Tick filters one
 * sample, and Advance adds a sweep's per-sample step to the coefficients. Each exported function
 * only binds Sec1 to one loop shape.
 */
#include "eq/EqSection1.h"

#include "eq/EqSectionLoops.h"

namespace
{
struct Sec1
{
    static constexpr int kStates = 1;
    double w1;

    explicit Sec1(const double* st) : w1(st[0]) {}
    void Store(double* st) const { st[0] = w1; }

    double Tick(const Eq1Coeff& k, double x)
    {
        // w feeds the delay line; with y = b0 w + b1 w1 this gives H = (b0 + b1 z^-1) / (1 + a1
        // z^-1).
        const double w = x - k.a1 * w1;
        const double y = k.b0 * w + k.b1 * w1;
        w1 = w;
        return y;
    }

    static void Advance(Eq1Coeff& k, const Eq1Coeff& d)
    {
        // Adding the EqCoeffStep step once per sample walks the coefficients in a straight line to
        // the target; EqObjEndSweep then sets them exactly, so rounding does not remain.
        k.b0 += d.b0;
        k.b1 += d.b1;
        k.a1 += d.a1;
    }
};
} // namespace

void Eq1ProcNoInterp(const float* in, float* out, uint64_t n, const Eq1Coeff* coef, double* state)
{
    EqLoopNoInterp<Sec1>(in, out, n, *coef, state);
}

void Eq1ProcInterp(const float* in, float* out, uint64_t n, Eq1Coeff* coef, const Eq1Coeff* step,
                   double* state)
{
    EqLoopInterp<Sec1>(in, out, n, *coef, *step, state);
}

void Eq1MxILeafProcNoInterp(int nch, const float* in, float* out, uint64_t n, const Eq1Coeff* coef,
                            double* state)
{
    EqLoopILeaf<Sec1>(nch, in, out, n, *coef, state);
}

void Eq1MxProcNoInterp(int nch, float** in, float** out, uint64_t n, const Eq1Coeff* coef,
                       double* state)
{
    EqLoopMxNoInterp<Sec1>(nch, in, out, n, *coef, state);
}

void Eq1MxProcInterp(int nch, float** in, float** out, uint64_t n, Eq1Coeff* coef,
                     const Eq1Coeff* step, double* state)
{
    EqLoopMxInterp<Sec1>(nch, in, out, n, *coef, *step, state);
}

float Eq1MxProcInterpX(int nch, float** in, float** out, uint64_t n, const Eq1Coeff* coefOld,
                       double* stateOld, const Eq1Coeff* coefNew, double* stateNew, float g,
                       float dg)
{
    return EqLoopMxInterpX<Sec1>(nch, in, out, n, *coefOld, stateOld, *coefNew, stateNew, g, dg);
}
