# The seventeen commands in awk, for comparing speed with zelkora-finance's
# batch mode. Each formula is grouped exactly as the library computes it, one
# rounded operation at a time (^ is pow), so that on clean lines the replies
# are byte for byte the same.
#   mawk -f bench/finance.awk lines.txt
function pv(f, r, n) { return f / ((r + 1) ^ n) }
function pmt(p, r, n,   a) {
  if (r == 0) return p / n
  a = (r + 1) ^ n
  return ((a * p) * r) / (a - 1)
}
function annuity_pv(p, r, n) {
  if (r == 0) return p * n
  return ((1 - ((r + 1) ^ (-n))) / r) * p
}
function annuity_fv(p, r, n) {
  if (r == 0) return p * n
  return ((((r + 1) ^ n) - 1) / r) * p
}

{
  if ($1 == "pv") printf "Present Value: %.2f (Value today of future cash flow)\n", pv($2, $3, $4)
  else if ($1 == "fv") printf "Future Value: %.2f (Value at future date)\n", (($3 + 1) ^ $4) * $2
  else if ($1 == "pmt") printf "Payment: %.2f (Regular payment amount)\n", pmt($2, $3, $4)
  else if ($1 == "ci") printf "Compound Interest: %.2f (Total amount with compound interest)\n", \
      ((($3 / $5) + 1) ^ ($4 * $5)) * $2
  else if ($1 == "si") printf "Simple Interest: %.2f (Total amount with simple interest)\n", (($3 * $4) + 1) * $2
  else if ($1 == "mortgage") printf "Mortgage Payment: %.2f (Monthly mortgage payment)\n", \
      pmt($2, $3 * (1 / 12), $4 * 12)
  else if ($1 == "eff_rate") printf "Effective Rate: %.2f (Effective annual rate)\n", ((($2 / $3) + 1) ^ $3) - 1
  else if ($1 == "annuity_pv") printf "Annuity Present Value: %.2f (Present value of annuity)\n", annuity_pv($2, $3, $4)
  else if ($1 == "annuity_fv") printf "Annuity Future Value: %.2f (Future value of annuity)\n", annuity_fv($2, $3, $4)
  else if ($1 == "loan_balance") printf "Loan Balance: %.2f (Remaining loan balance)\n", \
      annuity_pv(pmt($2, $3, $4), $3, $4 - $5)
  else if ($1 == "depreciation_sl") printf "Straight Line Depreciation: %.2f (Annual depreciation amount)\n", \
      ($2 - $3) / $4
  else if ($1 == "depreciation_db") printf "Declining Balance Depreciation: %.2f (Depreciation for specified year)\n", \
      (((1 - $3) ^ ($4 - 1)) * $2) * $3
  else if ($1 == "break_even") printf "Break Even Units: %.2f (Units needed to break even)\n", $2 / ($3 - $4)
  else if ($1 == "roe") printf "Return on Equity: %.2f (ROE percentage)\n", ($2 / $3) * 100
  else if ($1 == "roi") printf "Return on Investment: %.2f (ROI percentage)\n", (($2 - $3) / $3) * 100
  else if ($1 == "debt_equity") printf "Debt to Equity Ratio: %.2f (Debt/Equity ratio)\n", $2 / $3
  else if ($1 == "bond_price") printf "Bond Price: %.2f (Current bond price)\n", \
      pv($2, $4, $5) + annuity_pv($2 * $3, $4, $5)
}
