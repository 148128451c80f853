/* x raised to the power y, within one unit in the last place (musl's pow). */
#ifndef ZELKORA_MUSL_POW_H
#define ZELKORA_MUSL_POW_H

#ifdef __cplusplus
extern "C" {
#endif

double zelkora_musl_pow(double x, double y);

#ifdef __cplusplus
}
#endif

#endif
