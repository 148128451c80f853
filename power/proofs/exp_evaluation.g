# Rounding errors of the exponential's tails in power/power_kernel.hpp,
# evaluated in double (round to nearest even) from rh, the leading part of
# r (2^-200 <= |rh| <= 0.00271; below 2^-200 the tails are below 2^-600),
# against the same polynomial, with the same double coefficients, evaluated
# exactly. Relative errors.
#
#   fast      cubic = (rr rh) Q(rh), rr = rh^2 rounded, Q by Estrin's scheme
#   fast_fma  the same, each a + b c of Q by one fused multiply-add
#   precise   etail = (rr rr) Q(rh), Q by Horner's
@rnd = float<ieee_64, ne>;
c6 = rnd(1/6); c24 = rnd(1/24); c120 = rnd(1/120); c720 = rnd(1/720);
c5040 = rnd(1/5040); c40320 = rnd(1/40320);
rh = rnd(r_);

rr = rnd(rh * rh);
qpoly rnd= ((c6 + rh * c24) + rr * (c120 + rh * c720)) + (rr * rr) * c5040;
r3 = rnd(rr * rh);
cubic = rnd(r3 * qpoly);
Mq = ((c6 + rh * c24) + (rh * rh) * (c120 + rh * c720)) + (rh * rh * rh * rh) * c5040;
M3 = rh * rh * rh;
Mcubic = M3 * Mq;

fq = rnd(rnd(rnd(c6 + rh * c24) + rr * rnd(c120 + rh * c720)) + rnd(rr * rr) * c5040);
fcubic = rnd(r3 * fq);

hq rnd= c24 + rh * (c120 + rh * (c720 + rh * (c5040 + rh * c40320)));
r4 = rnd(rr * rr);
etail = rnd(r4 * hq);
Mhq = c24 + rh * (c120 + rh * (c720 + rh * (c5040 + rh * c40320)));
M4 = rh * rh * rh * rh;
Metail = M4 * Mhq;

{ |rh| in [1b-200, 0.00271] ->
  (cubic - Mcubic) / Mcubic in ? /\ (fcubic - Mcubic) / Mcubic in ? /\ (etail - Metail) / Metail in ? }

(r3 - M3) / M3 -> ((r3 - rr * rh) / (rr * rh)) + ((rr - rh * rh) / (rh * rh)) + ((r3 - rr * rh) / (rr * rh)) * ((rr - rh * rh) / (rh * rh));
(cubic - Mcubic) / Mcubic -> ((cubic - r3 * qpoly) / (r3 * qpoly)) + ((r3 - M3) / M3) + ((qpoly - Mq) / Mq)
  + ((cubic - r3 * qpoly) / (r3 * qpoly)) * ((r3 - M3) / M3) + ((cubic - r3 * qpoly) / (r3 * qpoly)) * ((qpoly - Mq) / Mq)
  + ((r3 - M3) / M3) * ((qpoly - Mq) / Mq)
  + ((cubic - r3 * qpoly) / (r3 * qpoly)) * ((r3 - M3) / M3) * ((qpoly - Mq) / Mq);
(fcubic - Mcubic) / Mcubic -> ((fcubic - r3 * fq) / (r3 * fq)) + ((r3 - M3) / M3) + ((fq - Mq) / Mq)
  + ((fcubic - r3 * fq) / (r3 * fq)) * ((r3 - M3) / M3) + ((fcubic - r3 * fq) / (r3 * fq)) * ((fq - Mq) / Mq)
  + ((r3 - M3) / M3) * ((fq - Mq) / Mq)
  + ((fcubic - r3 * fq) / (r3 * fq)) * ((r3 - M3) / M3) * ((fq - Mq) / Mq);
(r4 - M4) / M4 -> ((r4 - rr * rr) / (rr * rr)) + ((rr * rr - M4) / M4) + ((r4 - rr * rr) / (rr * rr)) * ((rr * rr - M4) / M4);
(rr * rr - M4) / M4 -> 2 * ((rr - rh * rh) / (rh * rh)) + ((rr - rh * rh) / (rh * rh)) * ((rr - rh * rh) / (rh * rh));
(etail - Metail) / Metail -> ((etail - r4 * hq) / (r4 * hq)) + ((r4 - M4) / M4) + ((hq - Mhq) / Mhq)
  + ((etail - r4 * hq) / (r4 * hq)) * ((r4 - M4) / M4) + ((etail - r4 * hq) / (r4 * hq)) * ((hq - Mhq) / Mhq)
  + ((r4 - M4) / M4) * ((hq - Mhq) / Mhq)
  + ((etail - r4 * hq) / (r4 * hq)) * ((r4 - M4) / M4) * ((hq - Mhq) / Mhq);
