#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zandrino {

// Answers of the coupons already printed, by company and sale number, kept
// on disk (ECF/RESPOSTAS/): a sale sent again (a second request at once, a
// resend after a lost answer, after a restart) gets the first answer instead
// of a second coupon. Sale number 0 names no sale and is never kept.

std::optional<std::string> RespostaDaVenda(const std::string& empresa, int32_t codVenda);
// Written atomically. Raises EZandrino when it cannot write.
void GuardarRespostaDaVenda(const std::string& empresa, int32_t codVenda, const std::string& json);

}  // namespace zandrino
