/*
 * Stateless rules behind the browser host: option sets become flag words, and key messages become
 * yes/no or window-procedure answers.
 */
#include "winapi/BrowserHost.h"

namespace winapi {

std::uint32_t ComputeHostFlags(TUserInterfaceOptions options)
{
    std::uint32_t flags = 0;
    // Each table entry is a distinct bit, so adding equals OR: members 2, 3 and 17 give 0x4 + 0x8
    // + 0x40000 = 0x4000C.
    for (int m = 0; m < kUserInterfaceOptionCount; ++m)
        if (options.Contains(static_cast<TUserInterfaceOption>(m)))
            flags += kHostFlagOfOption[m];
    return flags;
}

bool IsDisabledShortcut(const std::u16string& disabled, const TMsg& msg, const TModifierState& keys)
{
    if (disabled.empty() || msg.message != WM_KEYDOWN)
        return false;
    const bool anyAlt = keys.leftAlt || keys.rightAlt;
    // AltGr arrives as left Ctrl + right Alt and must not count as Ctrl.
    const bool ctrlOnly = (keys.leftCtrl && !anyAlt) || (keys.rightCtrl && !keys.leftAlt);
    if (!ctrlOnly)
        return false;
    // Only the low byte is compared, so list characters above 0xFF never match.
    const auto ch = static_cast<char16_t>(msg.wParam & 0xFF);
    return disabled.find(ch) != std::u16string::npos;
}

std::intptr_t KeyDownNotifyAnswer(std::uint32_t keyCode, std::intptr_t inherited)
{
    return keyCode == VK_RETURN ? 0 : inherited;
}

// Replaces the inherited bits rather than adding to them.
std::intptr_t DialogCodeAnswer(std::intptr_t /*inherited*/) { return DLGC_WANTCHARS; }

} // namespace winapi
