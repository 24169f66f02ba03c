#pragma once
// Made-up 居民身份证 numbers with the right check character, for the ledger's tests, the ledger
// window's and the ledger bench. Written apart from the ledger's own check, which it tests.
#include <string>

namespace ledger_test {

// A valid 居民身份证 number for the 17 digits (GB 11643's check character added).
inline std::string ResidentId(const std::string& digits17)
{
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (digits17[static_cast<std::size_t>(i)] - '0') * kWeights[i];
    return digits17 + "10X98765432"[sum % 11];
}

// The n-th made-up person's number.
inline std::string PersonId(int n)
{
    const std::string serial = std::to_string(n);
    return ResidentId("110105" + std::string(11 - serial.size(), '0') + serial);
}

} // namespace ledger_test
