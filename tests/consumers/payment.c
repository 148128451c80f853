/*
 * An outside program using the installed typed library from C: a payment
 * and the last line of a schedule in whole cents. Every consumer project
 * here builds this file; each must print
 *   Payment: -1073.64; last of 3 in cents: -340.03, owing 0.00
 */
#include <ZelkoraCalculatorFinance/numbers.h>
#include <stdio.h>

int main(void) {
  double payment[3];
  double balance[3];
  if (zf_amortization_schedule(0.01, 3, 1000, ZF_WHEN_END, 1, payment, NULL, NULL, balance) != ZF_OK) {
    return 1;
  }
  if (printf("Payment: %.2f; last of 3 in cents: %.2f, owing %.2f\n", zf_pmt(0.05 / 12, 360, 200000, 0, ZF_WHEN_END),
             payment[2], balance[2]) < 0 ||
      fflush(stdout) != 0) {
    return 1;
  }
  return 0;
}
