/*
 * Drives a document host handler the way a browser would, first with no events assigned and then
 * with lambdas in its event members, and compares the returned codes and out-parameters. An event
 * gets the sender pointer first and changes the answer through a reference or through its return
 * value. Host flags, shortcuts and key answers also have free functions, which are fed fixed
 * inputs directly. The tests share no state: those that need a handler build their own.
 */
#include "winapi/BrowserHost.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace winapi;

namespace {

// The base is constructed before sender gets its 7, so at that point it can take only the address.
// Events read the value later through that pointer.
struct Host : TDocHostHandler<int*> {
    int sender = 7;
    Host() : TDocHostHandler<int*>(&sender) {}
};

TEST(BrowserHostAnswers, PresetsWithNoEventsAssigned)
{
    Host h;
    TPoint pt{3, 4};
    EXPECT_EQ(h.ShowContextMenu(CONTEXT_MENU_DEFAULT, &pt, nullptr, nullptr), kE_NOTIMPL);
    EXPECT_EQ(h.ShowUI(1, nullptr, nullptr, nullptr, nullptr), kS_FALSE);
    EXPECT_EQ(h.HideUI(), kS_FALSE);
    EXPECT_EQ(h.UpdateUI(), kS_FALSE);
    EXPECT_EQ(h.EnableModeless(true), kS_OK);
    EXPECT_EQ(h.OnDocWindowActivate(true), kS_OK);
    EXPECT_EQ(h.OnFrameWindowActivate(false), kS_OK);
    EXPECT_EQ(h.ResizeBorder(nullptr, nullptr, true), kS_OK);
    TMsg msg{0, WM_KEYDOWN, 'A', 0};
    EXPECT_EQ(h.TranslateAccelerator(&msg, nullptr, 0), kS_FALSE);

    // The pointers passed out below start as something other than null, so finding null afterwards
    // proves that the handler cleared them and did not just leave them alone.
    const char16_t* key = u"junk";
    EXPECT_EQ(h.GetOptionKeyPath(key), kS_FALSE);
    EXPECT_EQ(key, nullptr);
    TUnknown drop = &pt;
    EXPECT_EQ(h.GetDropTarget(drop), kS_OK);
    EXPECT_EQ(drop, nullptr);
    TUnknown ext = &pt;
    EXPECT_EQ(h.GetExternal(ext), kS_FALSE);
    EXPECT_EQ(ext, nullptr);
    TUnknown filtered = &pt;
    EXPECT_EQ(h.FilterDataObject(&msg, filtered), kS_FALSE);
    EXPECT_EQ(filtered, nullptr);
    // Without an event there is no translation: the answer is kS_FALSE and the block stays empty.
    TTranslatedUrl out;
    EXPECT_EQ(h.TranslateUrl(u"http://a/", out), kS_FALSE);
    EXPECT_TRUE(out.chars.empty());

    std::int32_t res = 0;
    EXPECT_EQ(h.ShowMessage(0, u"t", u"c", 0, u"", 0, res), kS_FALSE);
    TUnknown hit = nullptr;
    // The opener stands in for the help viewer. With neither a file from the browser nor a
    // HelpFile it must not be called.
    bool opened = false;
    auto open = [&](std::uintptr_t, const std::u16string&, std::int32_t, std::int32_t) { opened = true; };
    EXPECT_EQ(h.ShowHelp(0, u"", 0, 0, pt, hit, open), kS_FALSE); // no HelpFile
    EXPECT_FALSE(opened);
}

TEST(BrowserHostAnswers, EventsChangeTheAnswersAndSeeTheirArguments)
{
    Host h;
    int dummy = 0;
    TUnknown target = &dummy;
    std::uint32_t seenId = 99;
    const TPoint* seenPt = nullptr;
    // The result reference arrives holding the preset, so an event that does not touch it keeps
    // the default answer, as OnUpdateUI shows further down. The point reaches the event as the
    // caller's own pointer, which the address comparison checks.
    h.OnShowContextMenu = [&](int* s, std::uint32_t id, const TPoint* p, TUnknown cmd, TUnknown, HRESULT& r) {
        EXPECT_EQ(*s, 7);
        EXPECT_EQ(cmd, target);
        seenId = id;
        seenPt = p;
        r = kS_OK;
    };
    TPoint pt{10, 20};
    EXPECT_EQ(h.ShowContextMenu(CONTEXT_MENU_ANCHOR, &pt, target, nullptr), kS_OK);
    EXPECT_EQ(seenId, CONTEXT_MENU_ANCHOR);
    EXPECT_EQ(seenPt, &pt);

    h.OnShowUI = [](int*, std::uint32_t, TUnknown, TUnknown, TUnknown, TUnknown, HRESULT& r) { r = kS_OK; };
    h.OnHideUI = [](int*, HRESULT& r) { r = kS_OK; };
    h.OnUpdateUI = [](int*, HRESULT&) {}; // leaves the preset
    EXPECT_EQ(h.ShowUI(0, nullptr, nullptr, nullptr, nullptr), kS_OK);
    EXPECT_EQ(h.HideUI(), kS_OK);
    EXPECT_EQ(h.UpdateUI(), kS_FALSE);

    // This event answers with a bool, which becomes the code: 'Q' sets done and gives kS_OK, 'A'
    // leaves it false and gives kS_FALSE.
    h.OnTranslateAccelerator = [](int*, const TMsg* m, const void*, std::uint32_t, bool& done) {
        done = m->wParam == 'Q';
    };
    TMsg q{0, WM_KEYDOWN, 'Q', 0}, a{0, WM_KEYDOWN, 'A', 0};
    EXPECT_EQ(h.TranslateAccelerator(&q, nullptr, 0), kS_OK);
    EXPECT_EQ(h.TranslateAccelerator(&a, nullptr, 0), kS_FALSE);

    // These events return nothing and only fill a pointer. The answer is then kS_OK, against
    // kS_FALSE with no event assigned; GetDropTarget is the exception and gives kS_OK both times.
    h.OnGetOptionKeyPath = [](int*, const char16_t*& k) { k = u"Software\\Talvex"; };
    const char16_t* key = nullptr;
    EXPECT_EQ(h.GetOptionKeyPath(key), kS_OK);
    h.OnGetExternal = [&](int*, TUnknown& d) { d = target; };
    TUnknown ext = nullptr;
    EXPECT_EQ(h.GetExternal(ext), kS_OK);
    EXPECT_EQ(ext, target);
    h.OnGetDropTarget = [&](int*, TUnknown& d) { d = target; };
    TUnknown drop = nullptr;
    EXPECT_EQ(h.GetDropTarget(drop), kS_OK);
    EXPECT_EQ(drop, target);
    h.OnFilterDataObject = [&](int*, TUnknown in, TUnknown& outObj) { outObj = in; };
    TUnknown filtered = nullptr;
    EXPECT_EQ(h.FilterDataObject(target, filtered), kS_OK);
    EXPECT_EQ(filtered, target);

    // Here the event's return value is the answer itself, while the user's choice travels
    // separately through res.
    h.OnShowMessage = [](int*, std::uintptr_t hwnd, const std::u16string& text, const std::u16string&,
                         std::int32_t, const std::u16string&, std::int32_t, std::int32_t& res) {
        EXPECT_EQ(hwnd, 42u);
        EXPECT_EQ(text, u"hello");
        res = 1;
        return kE_NOTIMPL; // any value the event returns is the answer
    };
    std::int32_t res = 0;
    EXPECT_EQ(h.ShowMessage(42, u"hello", u"", 0, u"", 0, res), kE_NOTIMPL);
    EXPECT_EQ(res, 1);
}

TEST(BrowserHostAnswers, ShowHelpOpensHelpFileOnlyWhenBrowserNamesNone)
{
    Host h;
    h.SetHelpFile(u"talvex.chm");
    std::u16string opened;
    std::int32_t cmd = -1;
    auto open = [&](std::uintptr_t, const std::u16string& f, std::int32_t c, std::int32_t) {
        opened = f;
        cmd = c;
    };
    TPoint pt;
    TUnknown hit = nullptr;
    // A file named by the browser is left to the browser: kS_FALSE, and the opener is not called
    // even though a HelpFile is set.
    EXPECT_EQ(h.ShowHelp(1, u"browser.chm", 0, 0, pt, hit, open), kS_FALSE);
    EXPECT_TRUE(opened.empty());
    // With an empty name the HelpFile is opened, and the command 15 is passed on unchanged.
    EXPECT_EQ(h.ShowHelp(1, u"", 15, 0, pt, hit, open), kS_OK);
    EXPECT_EQ(opened, u"talvex.chm");
    EXPECT_EQ(cmd, 15);

    // The name from the call before must go, or the last check could not tell that the event took
    // the place of the opener. The event's 5 comes back as it is, despite the HelpFile.
    opened.clear();
    h.OnShowHelp = [](int*, std::uintptr_t, const std::u16string&, std::int32_t, std::int32_t, TPoint&,
                      TUnknown&) { return static_cast<HRESULT>(5); };
    EXPECT_EQ(h.ShowHelp(1, u"", 0, 0, pt, hit, open), 5);
    EXPECT_TRUE(opened.empty());
}

TEST(BrowserHostFlags, FlagsFromOptionsAndEnterMode)
{
    // hostFlags is what the options alone give; reported is what GetHostInfo hands out once the
    // enter mode is included. emFlagDiv adds 0x100 and emFlagP adds nothing.
    struct Case {
        TUserInterfaceOptions options;
        TEnterMode enter;
        std::uint32_t hostFlags;
        std::uint32_t reported;
    };
    // In the third row the options give 0x4000C, and DIV mode makes that 0x4010C. In the row with
    // InsertDivTagOnEditMode 0x100 is already set, so adding another 0x100 carries to 0x200.
    const Case cases[] = {
        {{}, emFlagDiv, 0, 0x100},
        {{}, emFlagP, 0, 0},
        {{DontUse3DBorders, DontUseScrollBars, EnableThemes}, emFlagDiv, 0x4000C, 0x4010C},
        {{DontUse3DBorders, DontUseScrollBars, EnableThemes}, emFlagP, 0x4000C, 0x4000C},
        {{DisableTextSelect, ForceUserActivationOnActiveXJava}, emFlagP, 0x20000001, 0x20000001},
        // Enter's DIV flag is added, not or-ed, on top of an InsertDivTagOnEditMode option.
        {{InsertDivTagOnEditMode}, emFlagDiv, 0x100, 0x200},
        {{ForceSameWindowNavigation, EmableImeLocalLanguages}, emFlagP, 0x30000, 0x30000},
    };
    for (const auto& c : cases) {
        Host h;
        h.SetUserInterfaceOptions(c.options);
        h.SetEnterModeOnEdit(c.enter);
        EXPECT_EQ(h.HostFlags(), c.hostFlags);
        TDOCHOSTUIINFO info;
        info.pchHostCss = 0xDEAD; // must be cleared
        EXPECT_EQ(h.GetHostInfo(info), kS_OK);
        // The size covers the five fields checked here at four bytes each, 5 * 4 = 20.
        EXPECT_EQ(info.cbSize, 20u);
        EXPECT_EQ(info.dwFlags, c.reported) << std::hex << c.options.Bits();
        EXPECT_EQ(info.dwDoubleClick, 0u);
        EXPECT_EQ(info.pchHostCss, 0u);
        EXPECT_EQ(info.pchHostNS, 0u);
    }
}

// 0x3FFFFFFF has the lowest 30 bits set; taking out 0x8000 leaves 29. The loop casts each number
// below the count, so it relies on the enum running from 0 without holes.
TEST(BrowserHostFlags, AllMembersGiveDistinctBitsWithoutTheGap)
{
    TUserInterfaceOptions all;
    for (int m = 0; m < kUserInterfaceOptionCount; ++m)
        all << static_cast<TUserInterfaceOption>(m);
    EXPECT_EQ(ComputeHostFlags(all), 0x3FFF7FFFu); // every flag up to 0x20000000 but 0x8000
}

TEST(BrowserHostFlags, GetHostInfoEventSeesAndChangesTheRecord)
{
    Host h;
    h.SetUserInterfaceOptions({DontUseScrollBars});
    // The event runs after the record is filled: 0x8 from the option plus 0x100 from the default
    // DIV mode is 0x108. What it changes stays in the record, so 0x108 | 0x1 is reported as 0x109.
    h.OnGetHostInfo = [](int*, TDOCHOSTUIINFO& info) {
        EXPECT_EQ(info.dwFlags, 0x108u);
        info.dwFlags |= 0x1;
        info.dwDoubleClick = 2;
        return kE_NOTIMPL; // ignored
    };
    TDOCHOSTUIINFO info;
    EXPECT_EQ(h.GetHostInfo(info), kS_OK);
    EXPECT_EQ(info.dwFlags, 0x109u);
    EXPECT_EQ(info.dwDoubleClick, 2u);
}

// The block holds UTF-16 units with a terminator: (5 + 1) * 2 = 12 bytes.
TEST(BrowserHostTranslateUrl, FiveCharactersGiveTwelveByteBlock)
{
    Host h;
    std::u16string seenIn;
    h.OnTranslateUrl = [&](int*, const std::u16string& in, std::u16string& out) {
        seenIn = in;
        EXPECT_TRUE(out.empty());
        out = u"a/b.c";
    };
    TTranslatedUrl out;
    EXPECT_EQ(h.TranslateUrl(u"http://x/", out), kS_OK);
    EXPECT_EQ(seenIn, u"http://x/");
    ASSERT_EQ(out.Bytes(), 12u);
    // Building the string from the bare pointer reads up to the first zero, so this also depends
    // on the terminator being there.
    EXPECT_EQ(std::u16string(out.chars.data()), u"a/b.c");
    EXPECT_EQ(out.chars.back(), u'\0');

    // An event that leaves the text empty means no translation. The same out still holds the
    // twelve bytes from before, so the zero size shows that it is cleared.
    h.OnTranslateUrl = [](int*, const std::u16string&, std::u16string&) {};
    EXPECT_EQ(h.TranslateUrl(u"http://x/", out), kS_FALSE);
    EXPECT_EQ(out.Bytes(), 0u);
}

TEST(BrowserHostShortcuts, CtrlKeyCases)
{
    struct Case {
        const char16_t* list;
        std::uint32_t message;
        std::uintptr_t key;
        TModifierState mods;
        bool disabled;
    };
    // The four flags are left Ctrl, right Ctrl, left Alt and right Alt, in that order.
    const TModifierState lCtrl{true, false, false, false};
    const TModifierState rCtrl{false, true, false, false};
    // Windows reports AltGr as left Ctrl together with right Alt. That pair types characters on
    // many keyboard layouts, so it must not be taken for a Ctrl shortcut.
    const TModifierState altGr{true, false, false, true}; // left Ctrl + right Alt
    const TModifierState rCtrlRAlt{false, true, false, true};
    const TModifierState rCtrlLAlt{false, true, true, false};
    const TModifierState none{};
    // Right Ctrl with right Alt still counts as Ctrl, but right Ctrl with left Alt does not. In
    // the last row 0x14E & 0xFF is 0x4E, which is 'N'.
    const Case cases[] = {
        {u"N", WM_KEYDOWN, 'N', lCtrl, true},
        {u"N", WM_KEYDOWN, 'N', rCtrl, true},
        {u"N", WM_KEYDOWN, 'N', altGr, false},
        {u"N", WM_KEYDOWN, 'N', rCtrlRAlt, true},
        {u"N", WM_KEYDOWN, 'N', rCtrlLAlt, false},
        {u"N", WM_KEYDOWN, 'N', none, false},
        {u"N", 0x101 /* key up */, 'N', lCtrl, false},
        {u"N", WM_KEYDOWN, 'P', lCtrl, false},
        {u"n", WM_KEYDOWN, 'N', lCtrl, false}, // lowercase never matches a letter key
        {u"", WM_KEYDOWN, 'N', lCtrl, false},
        {u"NP", WM_KEYDOWN, 'P', lCtrl, true},
        {u"N", WM_KEYDOWN, 0x14E /* only the low byte counts */, lCtrl, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDisabledShortcut(c.list, TMsg{0, c.message, c.key, 0}, c.mods), c.disabled)
            << "key " << c.key;
    }
}

TEST(BrowserHostShortcuts, MaskedCharEventOnlyWhenDisabled)
{
    Host h;
    // A new handler disables Ctrl+N and uses DIV mode; the calls below rely on that default list.
    EXPECT_EQ(h.DisableCtrlShortcuts(), u"N");
    EXPECT_EQ(h.EnterModeOnEdit(), emFlagDiv);
    std::u16string masked;
    h.OnMaskedCtrlChar = [&](int*, char16_t c) { masked += c; };
    // The member function also raises the event when it finds a disabled key. The second call is
    // AltGr+N, which is not disabled, so just one N is collected.
    EXPECT_TRUE(h.IsDisabledShortcut(TMsg{0, WM_KEYDOWN, 'N', 0}, {true, false, false, false}));
    EXPECT_FALSE(h.IsDisabledShortcut(TMsg{0, WM_KEYDOWN, 'N', 0}, {true, false, false, true}));
    EXPECT_EQ(masked, u"N");
}

TEST(BrowserHostWindowProc, EnterAndDialogCodeAnswers)
{
    // Enter is answered with 0, whereas for 'A' the value passed in comes back.
    EXPECT_EQ(KeyDownNotifyAnswer(VK_RETURN, 1), 0);
    EXPECT_EQ(KeyDownNotifyAnswer('A', 1), 1);
    // The answer is 0x80 for both inputs, so the low bit of 0x81 is not carried over.
    EXPECT_EQ(DialogCodeAnswer(0), 0x80);
    EXPECT_EQ(DialogCodeAnswer(0x81), 0x80);
}

} // namespace
