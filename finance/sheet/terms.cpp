#include "terms.hpp"

#include "elementary.hpp"

namespace zelkora::finance::sheet::terms {

Value exp(Value z) { return dd::exp(z); }
Value expm1(Value z) { return dd::expm1(z); }
Value log1p(Value x) { return dd::log1p(x); }

Value growth(Value x, Value e) { return dd::exp(dd::mul(e, dd::log1p(x))); }
Value growth_minus_one(Value x, Value e) { return dd::expm1(dd::mul(e, dd::log1p(x))); }

}  // namespace zelkora::finance::sheet::terms
