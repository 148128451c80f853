/*
 * What pow.c and its tables take from the C library's internals, written for
 * this project in place of musl's libm.h and features.h. Only the paths that
 * use separate multiplies and adds are compiled, so the results are the same
 * bits whether or not the target has a fused multiply-add.
 */
#ifndef ZELKORA_LIBM_H
#define ZELKORA_LIBM_H

#include <math.h>
#include <stdint.h>
#include <string.h>

/* Names of the shared tables that no C library uses. */
#define __pow_log_data zelkora_pow_log_data
#define __exp_data zelkora_exp_data

#if defined(__ELF__)
#define hidden __attribute__((visibility("hidden")))
#else
#define hidden
#endif

#undef __FP_FAST_FMA
#define TOINT_INTRINSICS 0
#define WANT_ROUNDING 1
#define issignaling_inline(x) 0
#define predict_false(x) __builtin_expect(!!(x), 0)

static inline uint64_t asuint64(double f)
{
	uint64_t i;
	memcpy(&i, &f, sizeof i);
	return i;
}

static inline double asdouble(uint64_t i)
{
	double f;
	memcpy(&f, &i, sizeof f);
	return f;
}

static inline double eval_as_double(double x)
{
	return x;
}

/* Keeps the compiler from folding or moving the operation around it. */
static inline double fp_barrier(double x)
{
	volatile double y = x;
	return y;
}

static inline void fp_force_eval(double x)
{
	volatile double y;
	y = x;
	(void)y;
}

/* Overflow and underflow computed, so that the flags are raised too. */
static inline double zelkora_math_xflow(uint32_t sign, double y)
{
	return fp_barrier(sign ? -y : y) * y;
}

static inline double zelkora_math_invalid(double x)
{
	return (x - x) / (x - x);
}

#define __math_oflow(sign) zelkora_math_xflow((sign), 0x1p769)
#define __math_uflow(sign) zelkora_math_xflow((sign), 0x1p-767)
#define __math_invalid(x) zelkora_math_invalid(x)

#endif
