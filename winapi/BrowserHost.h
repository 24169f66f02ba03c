#pragma once
// The document host's side of the embedded browser's UI negotiation: which answer each host
// callback gives (a preset that an assigned event may change), the host flags derived from the
// option set, and the key rules of the browser control. No engine here: the control maps these
// answers onto the engine it wraps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace winapi {

// COM result codes, as the browser understands them.
using HRESULT = std::int32_t;
inline constexpr HRESULT kS_OK = 0;
inline constexpr HRESULT kS_FALSE = 1;
inline constexpr HRESULT kE_NOTIMPL = static_cast<HRESULT>(0x80004001u);

// Block element that Enter inserts in edit mode.
enum TEnterMode : std::uint8_t { emFlagP = 0, emFlagDiv = 1 };

enum TUserInterfaceOption : std::uint8_t {
    DisableTextSelect,
    DisableHelpMenu,
    DontUse3DBorders,
    DontUseScrollBars,
    PostponeScriptUntilActive,
    ForceOpenNewWindow,
    Reserved_OFFSCREEN,
    ForceFlatScrollBars,
    InsertDivTagOnEditMode,
    ActivateUIOnlyOnDocClick,
    ConsultBeforeRetrievingBehavior,
    CheckFontSupportsCodePage,
    DisableSubmitUrlInUTF8,
    EnableSubmitUrlInUTF8,
    EnablesFormsAutoComplete,
    ForceSameWindowNavigation,
    EmableImeLocalLanguages,
    EnableThemes,
    DisableThemes,
    DisablePicsRatings,
    DisableFrameSetBorder,
    DisablesAutoNameSpaceCorrection,
    DisableLocalFileAccess,
    DisableUntrustedProtocol,
    CheckNavigationDelegatedToHost,
    EnableRedirectNotification,
    EnableDomWindlessControls,
    EnableWindowedControls,
    ForceUserActivationOnActiveXJava,
};
inline constexpr int kUserInterfaceOptionCount = 29;

// The browser's host flag for each option (there is no option for 0x8000).
inline constexpr std::array<std::uint32_t, kUserInterfaceOptionCount> kHostFlagOfOption = {
    0x1,       0x2,       0x4,       0x8,        0x10,       0x20,     0x40,     0x80,
    0x100,     0x200,     0x400,     0x800,      0x1000,     0x2000,   0x4000,   0x10000,
    0x20000,   0x40000,   0x80000,   0x100000,   0x200000,   0x400000, 0x800000, 0x1000000,
    0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x20000000,
};

// Host flag the browser reads for Enter in edit mode: DIV instead of P.
inline constexpr std::uint32_t kHostFlagDivOnEnter = kHostFlagOfOption[InsertDivTagOnEditMode];

// A set of options, one bit per member (bit n = member n), stored in 32 bits.
class TUserInterfaceOptions {
public:
    constexpr TUserInterfaceOptions() = default;
    constexpr TUserInterfaceOptions(std::initializer_list<TUserInterfaceOption> members)
    {
        for (auto m : members)
            FBits |= 1u << m;
    }
    static constexpr TUserInterfaceOptions FromBits(std::uint32_t bits)
    {
        TUserInterfaceOptions s;
        s.FBits = bits & ((1u << kUserInterfaceOptionCount) - 1);
        return s;
    }
    constexpr std::uint32_t Bits() const { return FBits; }
    constexpr bool Contains(TUserInterfaceOption m) const { return (FBits >> m) & 1u; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TUserInterfaceOptions& operator<<(TUserInterfaceOption m)
    {
        FBits |= 1u << m;
        return *this;
    }
    constexpr TUserInterfaceOptions& operator>>(TUserInterfaceOption m)
    {
        FBits &= ~(1u << m);
        return *this;
    }
    friend constexpr bool operator==(TUserInterfaceOptions a, TUserInterfaceOptions b) = default;

private:
    std::uint32_t FBits = 0;
};

// The flags of the members in the set.
std::uint32_t ComputeHostFlags(TUserInterfaceOptions options);

// The browser's host-info record. The two string slots (host style sheet and namespace) are
// never filled by this host and stay zero, so the record keeps its 20-byte layout.
struct TDOCHOSTUIINFO {
    std::uint32_t cbSize = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwDoubleClick = 0;
    std::uint32_t pchHostCss = 0;
    std::uint32_t pchHostNS = 0;
};
static_assert(sizeof(TDOCHOSTUIINFO) == 20);
inline constexpr std::uint32_t DOCHOSTUIDBLCLK_DEFAULT = 0;

// Context-menu kinds the browser names in ShowContextMenu.
inline constexpr std::uint32_t CONTEXT_MENU_DEFAULT = 0;
inline constexpr std::uint32_t CONTEXT_MENU_IMAGE = 1;
inline constexpr std::uint32_t CONTEXT_MENU_CONTROL = 2;
inline constexpr std::uint32_t CONTEXT_MENU_TABLE = 3;
inline constexpr std::uint32_t CONTEXT_MENU_TEXTSELECT = 4;
inline constexpr std::uint32_t CONTEXT_MENU_ANCHOR = 5;

struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct TRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// A window message as the key rules see it.
struct TMsg {
    std::uintptr_t hwnd = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};
inline constexpr std::uint32_t WM_KEYDOWN = 0x100;
inline constexpr std::uint32_t WM_GETDLGCODE = 0x87;
inline constexpr std::uint32_t DLGC_WANTCHARS = 0x80;
inline constexpr std::uint32_t VK_RETURN = 13;

// Which modifier keys are down, left and right apart (AltGr is left Ctrl + right Alt).
struct TModifierState {
    bool leftCtrl = false;
    bool rightCtrl = false;
    bool leftAlt = false;
    bool rightAlt = false;
};

// True when `msg` is a Ctrl shortcut listed in `disabled`: a key-down with Ctrl alone (left Ctrl
// without any Alt, or right Ctrl without left Alt) whose key code, as a character, is in the list.
// Key codes of letters are capitals, so a lowercase letter in the list never matches.
bool IsDisabledShortcut(const std::u16string& disabled, const TMsg& msg, const TModifierState& keys);

// Answers of the control's window procedure, after the inherited handling.
// Enter's key-down notification gets 0 so Enter reaches the page; the dialog-code query always
// gets "wants characters".
std::intptr_t KeyDownNotifyAnswer(std::uint32_t keyCode, std::intptr_t inherited);
std::intptr_t DialogCodeAnswer(std::intptr_t inherited);

// The translated-address block handed back to the browser: the characters and a terminating zero,
// 2 × length + 2 bytes.
struct TTranslatedUrl {
    std::vector<char16_t> chars; // includes the terminating zero
    std::size_t Bytes() const { return chars.size() * sizeof(char16_t); }
};

// Opaque engine objects the callbacks pass through untouched.
using TUnknown = void*;

// The callbacks of the browser host, each with its preset answer and its event. `Sender` is what
// the events get as their first argument.
template <class Sender> class TDocHostHandler {
public:
    // --- events (the browser's names) ---
    std::function<HRESULT(Sender, std::uintptr_t hwnd, const std::u16string& lpstrText,
                          const std::u16string& lpstrCaption, std::int32_t dwType,
                          const std::u16string& lpstrHelpFile, std::int32_t dwHelpContext,
                          std::int32_t& plResult)>
        OnShowMessage;
    std::function<HRESULT(Sender, std::uintptr_t hwnd, const std::u16string& pszHelpFile,
                          std::int32_t uCommand, std::int32_t dwData, TPoint& ptMouse,
                          TUnknown& pDispatchObjectHit)>
        OnShowHelp;
    std::function<void(Sender, bool fEnable)> OnEnableModeless;
    std::function<void(Sender, TUnknown pDO, TUnknown& ppDORet)> OnFilterDataObject;
    std::function<void(Sender, TUnknown& DropTarget)> OnGetDropTarget;
    std::function<void(Sender, TUnknown& ppDispatch)> OnGetExternal;
    std::function<void(Sender, const char16_t*& pchKey)> OnGetOptionKeyPath;
    std::function<void(Sender, std::uint32_t dwID, const TPoint* ppt, TUnknown CommandTarget,
                       TUnknown Context, HRESULT& Result)>
        OnShowContextMenu;
    std::function<HRESULT(Sender, TDOCHOSTUIINFO& pInfo)> OnGetHostInfo;
    std::function<void(Sender, bool fActivate)> OnOnDocWindowActivate;
    std::function<void(Sender, bool fActivate)> OnOnFrameWindowActivate;
    std::function<void(Sender, const TRect* prcBorder, TUnknown pUIWindow, bool fRameWindow)> OnResizeBorder;
    std::function<void(Sender, std::uint32_t dwID, TUnknown pActiveObject, TUnknown pCommandTarget,
                       TUnknown pFrame, TUnknown pDoc, HRESULT& Result)>
        OnShowUI;
    std::function<void(Sender, HRESULT& Result)> OnUpdateUI;
    std::function<void(Sender, HRESULT& Result)> OnHideUI;
    std::function<void(Sender, const TMsg* lpMsg, const void* pguidCmdGroup, std::uint32_t nCmdID,
                       bool& Done)>
        OnTranslateAccelerator;
    std::function<void(Sender, const std::u16string& pchURLIn, std::u16string& ppchURLOut)> OnTranslateUrl;
    std::function<void(Sender, char16_t MaskedChar)> OnMaskedCtrlChar;

    explicit TDocHostHandler(Sender sender) : FSender(sender) {}
    virtual ~TDocHostHandler() = default;

    // --- properties ---
    const std::u16string& HelpFile() const { return FHelpFile; }
    void SetHelpFile(const std::u16string& v) { FHelpFile = v; }
    TEnterMode EnterModeOnEdit() const { return FEnterModeOnEdit; }
    void SetEnterModeOnEdit(TEnterMode v) { FEnterModeOnEdit = v; }
    const std::u16string& DisableCtrlShortcuts() const { return FDisableCtrlShortcuts; }
    void SetDisableCtrlShortcuts(const std::u16string& v) { FDisableCtrlShortcuts = v; }
    TUserInterfaceOptions UserInterfaceOptions() const { return FUserInterfaceOptions; }
    std::uint32_t HostFlags() const { return FHostFlags; }
    // Stores the set and recomputes the flags; the control then makes the engine re-read them.
    virtual void SetUserInterfaceOptions(TUserInterfaceOptions v)
    {
        FUserInterfaceOptions = v;
        FHostFlags = ComputeHostFlags(v);
    }

    // --- IDocHostUIHandler ---
    HRESULT ShowContextMenu(std::uint32_t dwID, const TPoint* ppt, TUnknown cmdTarget, TUnknown context)
    {
        HRESULT result = kE_NOTIMPL;
        if (OnShowContextMenu)
            OnShowContextMenu(FSender, dwID, ppt, cmdTarget, context, result);
        return result;
    }
    HRESULT GetHostInfo(TDOCHOSTUIINFO& info)
    {
        info = TDOCHOSTUIINFO{};
        info.cbSize = sizeof(TDOCHOSTUIINFO);
        info.dwFlags = FHostFlags;
        if (FEnterModeOnEdit == emFlagDiv)
            info.dwFlags += kHostFlagDivOnEnter;
        info.dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        if (OnGetHostInfo)
            OnGetHostInfo(FSender, info); // its own answer does not count
        return kS_OK;
    }
    HRESULT ShowUI(std::uint32_t dwID, TUnknown activeObject, TUnknown cmdTarget, TUnknown frame,
                   TUnknown doc)
    {
        HRESULT result = kS_FALSE;
        if (OnShowUI)
            OnShowUI(FSender, dwID, activeObject, cmdTarget, frame, doc, result);
        return result;
    }
    HRESULT HideUI()
    {
        HRESULT result = kS_FALSE;
        if (OnHideUI)
            OnHideUI(FSender, result);
        return result;
    }
    HRESULT UpdateUI()
    {
        HRESULT result = kS_FALSE;
        if (OnUpdateUI)
            OnUpdateUI(FSender, result);
        return result;
    }
    HRESULT EnableModeless(bool fEnable)
    {
        if (OnEnableModeless)
            OnEnableModeless(FSender, fEnable);
        return kS_OK;
    }
    HRESULT OnDocWindowActivate(bool fActivate)
    {
        if (OnOnDocWindowActivate)
            OnOnDocWindowActivate(FSender, fActivate);
        return kS_OK;
    }
    HRESULT OnFrameWindowActivate(bool fActivate)
    {
        if (OnOnFrameWindowActivate)
            OnOnFrameWindowActivate(FSender, fActivate);
        return kS_OK;
    }
    HRESULT ResizeBorder(const TRect* prcBorder, TUnknown uiWindow, bool frameWindow)
    {
        if (OnResizeBorder)
            OnResizeBorder(FSender, prcBorder, uiWindow, frameWindow);
        return kS_OK;
    }
    HRESULT TranslateAccelerator(const TMsg* lpMsg, const void* pguidCmdGroup, std::uint32_t nCmdID)
    {
        bool done = false;
        if (OnTranslateAccelerator)
            OnTranslateAccelerator(FSender, lpMsg, pguidCmdGroup, nCmdID, done);
        return done ? kS_OK : kS_FALSE;
    }
    HRESULT GetOptionKeyPath(const char16_t*& pchKey)
    {
        pchKey = nullptr;
        if (OnGetOptionKeyPath)
            OnGetOptionKeyPath(FSender, pchKey);
        return pchKey ? kS_OK : kS_FALSE;
    }
    HRESULT GetDropTarget(TUnknown& dropTarget)
    {
        dropTarget = nullptr;
        if (OnGetDropTarget)
            OnGetDropTarget(FSender, dropTarget);
        return kS_OK;
    }
    HRESULT GetExternal(TUnknown& ppDispatch)
    {
        ppDispatch = nullptr;
        if (OnGetExternal)
            OnGetExternal(FSender, ppDispatch);
        return ppDispatch ? kS_OK : kS_FALSE;
    }
    HRESULT TranslateUrl(const std::u16string& urlIn, TTranslatedUrl& urlOut)
    {
        urlOut.chars.clear();
        std::u16string out;
        if (OnTranslateUrl)
            OnTranslateUrl(FSender, urlIn, out);
        if (out.empty())
            return kS_FALSE;
        urlOut.chars.assign(out.begin(), out.end());
        urlOut.chars.push_back(u'\0');
        return kS_OK;
    }
    HRESULT FilterDataObject(TUnknown pDO, TUnknown& ppDORet)
    {
        ppDORet = nullptr;
        if (OnFilterDataObject)
            OnFilterDataObject(FSender, pDO, ppDORet);
        return ppDORet ? kS_OK : kS_FALSE;
    }

    // --- IDocHostShowUI ---
    HRESULT ShowMessage(std::uintptr_t hwnd, const std::u16string& text, const std::u16string& caption,
                        std::int32_t type, const std::u16string& helpFile, std::int32_t helpContext,
                        std::int32_t& plResult)
    {
        if (OnShowMessage)
            return OnShowMessage(FSender, hwnd, text, caption, type, helpFile, helpContext, plResult);
        return kS_FALSE;
    }
    // `openHelpFile` shows `HelpFile` in the help viewer (the window, the command, the data).
    HRESULT ShowHelp(std::uintptr_t hwnd, const std::u16string& helpFile, std::int32_t uCommand,
                     std::int32_t dwData, TPoint& ptMouse, TUnknown& objectHit,
                     const std::function<void(std::uintptr_t, const std::u16string&, std::int32_t,
                                              std::int32_t)>& openHelpFile)
    {
        if (OnShowHelp)
            return OnShowHelp(FSender, hwnd, helpFile, uCommand, dwData, ptMouse, objectHit);
        if (helpFile.empty() && !FHelpFile.empty()) {
            if (openHelpFile)
                openHelpFile(hwnd, FHelpFile, uCommand, dwData);
            return kS_OK;
        }
        return kS_FALSE;
    }

    // The Ctrl-shortcut check; reports the masked character when it holds.
    virtual bool IsDisabledShortcut(const TMsg& msg, const TModifierState& keys)
    {
        if (!winapi::IsDisabledShortcut(FDisableCtrlShortcuts, msg, keys))
            return false;
        if (OnMaskedCtrlChar)
            OnMaskedCtrlChar(FSender, static_cast<char16_t>(msg.wParam & 0xFF));
        return true;
    }

protected:
    Sender FSender;

private:
    std::u16string FHelpFile;
    TEnterMode FEnterModeOnEdit = emFlagDiv;
    std::u16string FDisableCtrlShortcuts = u"N";
    TUserInterfaceOptions FUserInterfaceOptions;
    std::uint32_t FHostFlags = 0;
};

} // namespace winapi
