#include "core/CalcField.h"

#include "core/NumberFormat.h"

namespace calc {

long double ReadBack(long double written, const TNumberLook& look)
{
    if (look.hideZero && written == 0)
        return 0;
    // Formatting and parsing again is exactly what the field does: its text is the only state.
    return ParseValueText(FormatNumberAscii(written, look.thousands, look.decimals), true);
}

std::string FieldText(long double written, const TNumberLook& look)
{
    if (look.hideZero && written == 0)
        return {};
    return FormatNumberAscii(written, look.thousands, look.decimals);
}

} // namespace calc
