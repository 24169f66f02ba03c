// Packing and unpacking a pay row's amounts (see RowCodec.h for the stored order).
#include "store/RowCodec.h"

#include <stdexcept>

namespace ledger::codec {

void CheckMonth(YearMonth m)
{
    if (m.year < 1000 || m.year > 9999 || m.month < 1 || m.month > 12)
        throw std::invalid_argument("不是有效的月份：" + YearMonthText(m));
}

std::string OpeningColumnList()
{
    std::string names;
    for (const OpeningColumn& c : kOpeningStoredColumns)
        names.append(", ").append(c.name);
    return names;
}

void PackAmounts(const std::array<Cents, kPayAmountCount>& amounts, std::string& out)
{
    // Built on the stack and copied once: appending byte by byte costs an import a tenth of its
    // rows' writing. Ten bytes hold any 64-bit varint.
    char bytes[kPayAmountCount * 10];
    std::size_t n = 0;
    for (const PayAmount slot : kAmountSlots) {
        auto v = static_cast<std::uint64_t>(amounts[slot]);
        while (v >= 0x80) {
            bytes[n++] = static_cast<char>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        bytes[n++] = static_cast<char>(v);
    }
    out.assign(bytes, n);
}

void PackNumber(std::uint64_t v, std::string& out)
{
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

bool UnpackAmounts(std::string_view blob, std::array<Cents, kPayAmountCount>& amounts)
{
    const auto* data = reinterpret_cast<const unsigned char*>(blob.data());
    const unsigned char* end = data + blob.size();
    for (const PayAmount slot : kAmountSlots)
        if (!UnpackNumber(data, end, amounts[slot]))
            return false;
    return data == end;
}

} // namespace ledger::codec
