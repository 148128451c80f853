# Rounding errors of the logarithm's tails in power/power_kernel.hpp,
# evaluated in double (round to nearest even) from zh, the leading part of
# z = m c - 1 (|z| <= 2^-8, and |z| >= 2^-66 where z is not 0: m c is a
# multiple of 2^-64), against the same polynomial, with the same double
# coefficients, evaluated exactly. Relative errors; the low part zl that the
# tails leave out is counted beside the code.
#
#   fast      cubic = (z2.hi zh) P(zh), P by Estrin's scheme
#   fast_fma  the same, each a + b c of P by one fused multiply-add
#   precise   tail = (z4.hi zh) P(zh), P by Horner's
@rnd = float<ieee_64, ne>;
c3 = rnd(1/3); c5 = rnd(1/5); c6 = rnd(1/6); c7 = rnd(1/7); c8 = rnd(1/8);
c9 = rnd(1/9); c10 = rnd(1/10); c11 = rnd(1/11);
zh = rnd(z_);

zz = rnd(zh * zh);
poly rnd= ((c3 - zh * 0.25) + zz * (c5 - zh * c6)) + (zz * zz) * ((c7 - zh * 0.125) + zz * (c9 - zh * c10));
z3 = rnd(zz * zh);
cubic = rnd(z3 * poly);
Mpoly = ((c3 - zh * 0.25) + (zh * zh) * (c5 - zh * c6)) + (zh * zh * zh * zh) * ((c7 - zh * 0.125) + (zh * zh) * (c9 - zh * c10));
M3 = zh * zh * zh;
Mcubic = M3 * Mpoly;

fa = rnd(c3 - zh * 0.25); fb = rnd(c5 - zh * c6); fc = rnd(c7 - zh * 0.125); fd = rnd(c9 - zh * c10);
fpoly = rnd(rnd(fa + zz * fb) + rnd(zz * zz) * rnd(fc + zz * fd));
fcubic = rnd(z3 * fpoly);

z4 = rnd(zz * zz);
hpoly rnd= c5 - zh * (c6 - zh * (c7 - zh * (c8 - zh * (c9 - zh * (c10 - zh * c11)))));
z5 = rnd(z4 * zh);
tail = rnd(z5 * hpoly);
Mhpoly = c5 - zh * (c6 - zh * (c7 - zh * (c8 - zh * (c9 - zh * (c10 - zh * c11)))));
M5 = zh * zh * zh * zh * zh;
Mtail = M5 * Mhpoly;

{ |zh| in [1b-66, 1b-8] ->
  (cubic - Mcubic) / Mcubic in ? /\ (fcubic - Mcubic) / Mcubic in ? /\ (tail - Mtail) / Mtail in ? }

(z3 - M3) / M3 -> ((z3 - zz * zh) / (zz * zh)) + ((zz - zh * zh) / (zh * zh)) + ((z3 - zz * zh) / (zz * zh)) * ((zz - zh * zh) / (zh * zh));
(cubic - Mcubic) / Mcubic -> ((cubic - z3 * poly) / (z3 * poly)) + ((z3 - M3) / M3) + ((poly - Mpoly) / Mpoly)
  + ((cubic - z3 * poly) / (z3 * poly)) * ((z3 - M3) / M3) + ((cubic - z3 * poly) / (z3 * poly)) * ((poly - Mpoly) / Mpoly)
  + ((z3 - M3) / M3) * ((poly - Mpoly) / Mpoly)
  + ((cubic - z3 * poly) / (z3 * poly)) * ((z3 - M3) / M3) * ((poly - Mpoly) / Mpoly);
(fcubic - Mcubic) / Mcubic -> ((fcubic - z3 * fpoly) / (z3 * fpoly)) + ((z3 - M3) / M3) + ((fpoly - Mpoly) / Mpoly)
  + ((fcubic - z3 * fpoly) / (z3 * fpoly)) * ((z3 - M3) / M3) + ((fcubic - z3 * fpoly) / (z3 * fpoly)) * ((fpoly - Mpoly) / Mpoly)
  + ((z3 - M3) / M3) * ((fpoly - Mpoly) / Mpoly)
  + ((fcubic - z3 * fpoly) / (z3 * fpoly)) * ((z3 - M3) / M3) * ((fpoly - Mpoly) / Mpoly);
(z4 - zh * zh * zh * zh) / (zh * zh * zh * zh) -> ((z4 - zz * zz) / (zz * zz)) + ((zz * zz - zh * zh * zh * zh) / (zh * zh * zh * zh)) + ((z4 - zz * zz) / (zz * zz)) * ((zz * zz - zh * zh * zh * zh) / (zh * zh * zh * zh));
(zz * zz - zh * zh * zh * zh) / (zh * zh * zh * zh) -> 2 * ((zz - zh * zh) / (zh * zh)) + ((zz - zh * zh) / (zh * zh)) * ((zz - zh * zh) / (zh * zh));
(z5 - M5) / M5 -> ((z5 - z4 * zh) / (z4 * zh)) + ((z4 - zh * zh * zh * zh) / (zh * zh * zh * zh)) + ((z5 - z4 * zh) / (z4 * zh)) * ((z4 - zh * zh * zh * zh) / (zh * zh * zh * zh));
(tail - Mtail) / Mtail -> ((tail - z5 * hpoly) / (z5 * hpoly)) + ((z5 - M5) / M5) + ((hpoly - Mhpoly) / Mhpoly)
  + ((tail - z5 * hpoly) / (z5 * hpoly)) * ((z5 - M5) / M5) + ((tail - z5 * hpoly) / (z5 * hpoly)) * ((hpoly - Mhpoly) / Mhpoly)
  + ((z5 - M5) / M5) * ((hpoly - Mhpoly) / Mhpoly)
  + ((tail - z5 * hpoly) / (z5 * hpoly)) * ((z5 - M5) / M5) * ((hpoly - Mhpoly) / Mhpoly);
