#pragma once

#include <cstdint>

// The sample loops shared by the first- and second-order section processors.
// A section type S holds one channel's state while a loop runs:
//   S(const double* state), Store(double* state), kStates values per channel,
//   double Tick(const Coeff&, double x), static Advance(Coeff&, const Coeff& step).

// Moves channel c's cursors on by n. In place, in and out may be one and the
// same pointer array, which must then move once, not twice.
inline void EqAdvanceCursors(float** in, float** out, int c, uint64_t n)
{
    float* nextIn = in[c] + n;
    float* nextOut = out[c] + n;
    in[c] = nextIn;
    out[c] = nextOut;
}

template <class S, class Coeff>
void EqLoopNoInterp(const float* in, float* out, uint64_t n, const Coeff& k, double* state)
{
    S s(state);
    for (uint64_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(s.Tick(k, in[i]));
    s.Store(state);
}

template <class S, class Coeff>
void EqLoopInterp(const float* in, float* out, uint64_t n, Coeff& k, const Coeff& step,
                  double* state)
{
    S s(state);
    for (uint64_t i = 0; i < n; ++i)
    {
        S::Advance(k, step);
        out[i] = static_cast<float>(s.Tick(k, in[i]));
    }
    s.Store(state);
}

template <class S, class Coeff>
void EqLoopILeaf(int nch, const float* in, float* out, uint64_t n, const Coeff& k, double* state)
{
    const uint64_t stride = static_cast<uint64_t>(nch);
    for (int c = 0; c < nch; ++c)
    {
        double* st = state + c * S::kStates;
        S s(st);
        for (uint64_t i = 0; i < n; ++i)
        {
            const uint64_t j = i * stride + static_cast<uint64_t>(c);
            out[j] = static_cast<float>(s.Tick(k, in[j]));
        }
        s.Store(st);
    }
}

template <class S, class Coeff>
void EqLoopMxNoInterp(int nch, float** in, float** out, uint64_t n, const Coeff& k, double* state)
{
    for (int c = 0; c < nch; ++c)
    {
        EqLoopNoInterp<S>(in[c], out[c], n, k, state + c * S::kStates);
        EqAdvanceCursors(in, out, c, n);
    }
}

// Every channel sweeps from the same k; k ends where the sweep got to.
template <class S, class Coeff>
void EqLoopMxInterp(int nch, float** in, float** out, uint64_t n, Coeff& k, const Coeff& step,
                    double* state)
{
    Coeff reached = k;
    for (int c = 0; c < nch; ++c)
    {
        reached = k;
        EqLoopInterp<S>(in[c], out[c], n, reached, step, state + c * S::kStates);
        EqAdvanceCursors(in, out, c, n);
    }
    k = reached;
}

// Both sections run and their outputs mix in float, as the caller's samples
// are float; every channel starts from g.
template <class S, class Coeff>
float EqLoopMxInterpX(int nch, float** in, float** out, uint64_t n, const Coeff& kOld,
                      double* stateOld, const Coeff& kNew, double* stateNew, float g, float dg)
{
    float reached = g;
    for (int c = 0; c < nch; ++c)
    {
        const float* x = in[c];
        float* y = out[c];
        S so(stateOld + c * S::kStates);
        S sn(stateNew + c * S::kStates);
        float gc = g;
        for (uint64_t i = 0; i < n; ++i)
        {
            const float yo = static_cast<float>(so.Tick(kOld, x[i]));
            const float yn = static_cast<float>(sn.Tick(kNew, x[i]));
            y[i] = yn * gc + yo * (1.0f - gc);
            gc += dg;
        }
        so.Store(stateOld + c * S::kStates);
        sn.Store(stateNew + c * S::kStates);
        EqAdvanceCursors(in, out, c, n);
        reached = gc;
    }
    return reached;
}
