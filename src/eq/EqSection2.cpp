/*
 * Second-order section processing: each public entry point dereferences its coefficient pointers
 * and passes them, with Sec2, to the matching shared sample loop. Sec2 loads one channel's two
 * state values, filters sample by sample, and stores them back when the loop ends; the sweep forms
 * also call Sec2::Advance before each sample.
 */
#include "eq/EqSection2.h"

#include "eq/EqSectionLoops.h"

namespace
{
struct Sec2
{
    // This is the stride of each channel's slice in the caller's state array: channel c uses
    // state[2c] and state[2c+1].
    static constexpr int kStates = 2;
    double w1;
    double w2;

    explicit Sec2(const double* st) : w1(st[0]), w2(st[1]) {}
    void Store(double* st) const
    {
        st[0] = w1;
        st[1] = w2;
    }

    // This is direct form II: w is formed from x through the feedback terms, and the numerator
    // reads the same two delayed w values. w2 must take w1 before w1 is overwritten, or the older
    // value would be lost.
    double Tick(const Eq2Coeff& k, double x)
    {
        const double w = x - k.a1 * w1 - k.a2 * w2;
        const double y = k.b0 * w + k.b1 * w1 + k.b2 * w2;
        w2 = w1;
        w1 = w;
        return y;
    }

    static void Advance(Eq2Coeff& k, const Eq2Coeff& d)
    {
        k.b0 += d.b0;
        k.b1 += d.b1;
        k.b2 += d.b2;
        k.a1 += d.a1;
        k.a2 += d.a2;
    }
};
} // namespace

void Eq2ProcNoInterp(const float* in, float* out, uint64_t n, const Eq2Coeff* coef, double* state)
{
    EqLoopNoInterp<Sec2>(in, out, n, *coef, state);
}

void Eq2ProcInterp(const float* in, float* out, uint64_t n, Eq2Coeff* coef, const Eq2Coeff* step,
                   double* state)
{
    EqLoopInterp<Sec2>(in, out, n, *coef, *step, state);
}

void Eq2MxILeafProcNoInterp(int nch, const float* in, float* out, uint64_t n, const Eq2Coeff* coef,
                            double* state)
{
    EqLoopILeaf<Sec2>(nch, in, out, n, *coef, state);
}

void Eq2MxProcNoInterp(int nch, float** in, float** out, uint64_t n, const Eq2Coeff* coef,
                       double* state)
{
    EqLoopMxNoInterp<Sec2>(nch, in, out, n, *coef, state);
}

void Eq2MxProcInterp(int nch, float** in, float** out, uint64_t n, Eq2Coeff* coef,
                     const Eq2Coeff* step, double* state)
{
    EqLoopMxInterp<Sec2>(nch, in, out, n, *coef, *step, state);
}

float Eq2MxProcInterpX(int nch, float** in, float** out, uint64_t n, const Eq2Coeff* coefOld,
                       double* stateOld, const Eq2Coeff* coefNew, double* stateNew, float g,
                       float dg)
{
    return EqLoopMxInterpX<Sec2>(nch, in, out, n, *coefOld, stateOld, *coefNew, stateNew, g, dg);
}
