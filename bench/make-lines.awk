# Writes `lines` clean command lines, each command chosen at random from all
# seventeen, from the seed `seed`: the same file for the same mawk and seed.
#   mawk -v lines=1000000 -v seed=20261218 -f bench/make-lines.awk > lines.txt
# Arguments are kept in ranges where every result is finite and every reply
# line short: amounts with cents, rates per period up to 0.15, whole periods
# from 1 to 40, compounding frequencies 1, 2, 4, 12 or 365.
function amount() { return sprintf("%d.%02d", 100 + int(rand() * 999900), int(rand() * 100)) }
function rate() { return sprintf("0.%04d", 1 + int(rand() * 1500)) }
function periods() { return 1 + int(rand() * 40) }
function frequency() { return frequencies[1 + int(rand() * 5)] }

BEGIN {
  srand(seed)
  count = split("pv fv pmt ci si mortgage eff_rate annuity_pv annuity_fv loan_balance " \
                "depreciation_sl depreciation_db break_even roe roi debt_equity bond_price", name, " ")
  split("arn arn arn arnm arn arn rm arn arn arnn aan arn aaa aa aa aa arrn", kinds, " ")
  split("1 2 4 12 365", frequencies, " ")
  for (i = 0; i < lines; i++) {
    c = 1 + int(rand() * count)
    line = name[c]
    for (j = 1; j <= length(kinds[c]); j++) {
      kind = substr(kinds[c], j, 1)
      if (kind == "a") line = line " " amount()
      else if (kind == "r") line = line " " rate()
      else if (kind == "n") line = line " " periods()
      else line = line " " frequency()
    }
    print line
  }
}
