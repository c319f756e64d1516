// Private to the framework: the exception that ends a failed data exchange.
#pragma once

namespace afx::detail {
struct DataExchangeFailure {};
}  // namespace afx::detail
