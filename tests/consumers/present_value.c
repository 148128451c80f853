/*
 * An outside program using the installed library from C: one command line
 * in, its reply printed as one line. Every consumer project here builds this
 * file; each must print
 *   Present Value: 613.91 (Value today of future cash flow)
 */
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <stdio.h>

int main(void) {
  const wchar_t *reply = CalcFinance(L"pv 1000 0.05 10");
  /* The reply is ASCII, which "%ls" writes in the C locale this program keeps. */
  if (printf("%ls\n", reply) < 0 || fflush(stdout) != 0) {
    return 1;
  }
  return 0;
}
