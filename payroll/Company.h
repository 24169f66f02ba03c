#pragma once
// An employer (扣缴义务人) as the ledger keeps it.
#include <string>

namespace ledger {

struct Company {
    std::string taxId; // 纳税人识别号 (统一社会信用代码); empty until one is given
    std::string name;
    std::string city; // where its contributions follow; may be empty
};

} // namespace ledger
