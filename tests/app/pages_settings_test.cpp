// Page 4 and the rates' store on a real main window: loading, the settings page's refills, the
// save question on leaving, Button1, and a store that refuses a write.
#include "tests/app/pages_test_support.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace pagetest;

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kDefaultTexts[10] = {"8.00",  "2.00", "1.00", "7.00", "22.50",
                                       "12.00", "2.00", "7.00", "5.00", "5.00"};

class SettingsPage : public PagesTest {
protected:
#ifdef _WIN32
    void SetUp() override
    {
        PagesTest::SetUp();
        GTEST_SKIP()
            << "reads the rates' hive file, the registry's stand-in elsewhere; Windows' own registry "
               "is talvex_winapi_tests' and scripts/test-windows'";
    }
#endif
    std::array<TEditEx*, 10> Edits() const
    {
        return {Find<TEditEx>("edtSetGrYangLao"), Find<TEditEx>("edtSetGrYiLiao"),
                Find<TEditEx>("edtSetGrShiYe"),   Find<TEditEx>("edtSetGrZhuFang"),
                Find<TEditEx>("edtSetQyYangLao"), Find<TEditEx>("edtSetQyYiLiao"),
                Find<TEditEx>("edtSetQyShiYe"),   Find<TEditEx>("edtSetQyZhuFang"),
                Find<TEditEx>("edtSetZLJE"),      Find<TEditEx>("edtSetCZL")};
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (TEditEx* e : Edits())
            texts << e->Text();
        return texts;
    }
    static QStringList DefaultTexts()
    {
        QStringList texts;
        for (const char* t : kDefaultTexts)
            texts << QString::fromLatin1(t);
        return texts;
    }
    // Types one digit over the whole text, which marks the edit: "9" gives 9.00.
    void Type(TEditEx* edit, const QString& digit)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, digit);
    }
    bool AnyStored() const
    {
        for (const TRateInfo& f : kRates)
            if (Stored(f.valueName))
                return true;
        return false;
    }
    // Every value stored as its rate widened to a double.
    void ExpectStored(const TCalcParams& params)
    {
        for (const TRateInfo& f : kRates) {
            const auto record = ParamToRecord(params.*f.field);
            EXPECT_EQ(Stored(f.valueName), Bytes(record.begin(), record.end())) << f.valueName;
        }
    }
    void EnterSettings()
    {
        Click(Find<TImgCheckButton>("chkBtnSetting"));
        ASSERT_EQ(Find<platform::TPageControl>("pgMain")->currentWidget(), Find("tsSetting"));
    }
};

TEST_F(SettingsPage, FirstRunCreatesTheEmptyKeyAndKeepsDefaults)
{
    ASSERT_FALSE(QFile::exists(HivePath()));
    StartWindow();
    EXPECT_TRUE(KeyExists());
    EXPECT_FALSE(AnyStored());
    EnterSettings();
    EXPECT_EQ(Texts(), DefaultTexts());
    EXPECT_EQ(Find<QLabel>("lblCaption")->text(), QStringLiteral("系统参数设置"));
    for (TEditEx* e : Edits())
        EXPECT_FALSE(e->Modified());
}

TEST_F(SettingsPage, LoadTakesEachUsableValueOnItsOwn)
{
    const struct {
        const char* what;
        const char* lines;
        int changed;
        const char* shown;
    } cases[] = {
        {"only CZL = 10.0", "\"CZL\"=hex:00,00,00,00,00,00,24,40\n", 9, "10.00"},
        {"QY_YangLao as REG_DWORD", "\"QY_YangLao\"=dword:00000016\n", -1, nullptr},
        {"QY_YangLao of 4 bytes", "\"QY_YangLao\"=hex:00,00,b4,41\n", -1, nullptr},
        {"QY_YangLao too large for a float", "\"QY_YangLao\"=hex:ff,ff,ff,ff,ff,ff,ef,7f\n", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHive(QString::fromLatin1(c.lines));
        StartWindow();
        EnterSettings();
        QStringList expected = DefaultTexts();
        if (c.changed >= 0)
            expected[c.changed] = QString::fromLatin1(c.shown);
        EXPECT_EQ(Texts(), expected);
        Frm.reset();
    }
}

TEST_F(SettingsPage, LeavingWithoutEditsAsksNothing)
{
    StartWindow();
    EnterSettings();
    Click(Find<TImgCheckButton>("chkBtnSJ"));
    Click(Find<TImgCheckButton>("chkBtnSetting"));
    Click(Find<TImgCheckButton>("chkBtnSetting"));
    Click(Find<TImgCheckButton>("chkBtnJERQ"));
    EXPECT_EQ(Questions(), 0);
    EXPECT_FALSE(AnyStored());
}

TEST_F(SettingsPage, EditedThenLeftAsksAndYesAppliesAndSavesAll)
{
    StartWindow();
    Click(Find<TImgCheckButton>("chkBtnSJ"));
    Paste(Find<TEditEx>("edtSJJS"), QStringLiteral("1000"));
    Paste(Find<TEditEx>("edtSQSR"), QStringLiteral("1000"));
    ASSERT_EQ(Find<TButtonEdit>("edtGrYangLao")->Text(), QStringLiteral("80.00"));

    EnterSettings();
    Type(Find<TEditEx>("edtSetGrYangLao"), QStringLiteral("9"));
    ASSERT_TRUE(Find<TEditEx>("edtSetGrYangLao")->Modified());
    Answers = {platform::MsgResult::Yes};
    Click(Find<TImgCheckButton>("chkBtnSJ"));

    ASSERT_EQ(Questions(), 1);
    const auto& q = Boxes.back();
    EXPECT_EQ(q.text, QStringLiteral("参数配置已更改,是否保存?"));
    EXPECT_EQ(q.caption, QStringLiteral("询问"));
    EXPECT_EQ(q.icon, platform::MsgIcon::Question);
    EXPECT_EQ(q.owner, Frm.get());
    EXPECT_EQ(Find<platform::TPageControl>("pgMain")->currentWidget(), Find("tsSJ"));
    EXPECT_TRUE(Find<TImgCheckButton>("chkBtnSJ")->Checked());

    EXPECT_EQ(Rates().personalPension, 9.0f);
    TCalcParams expected;
    expected.personalPension = 9.0f;
    ExpectStored(expected);
    // The payroll page already reckons with the new rate.
    EXPECT_EQ(Find<TButtonEdit>("edtGrYangLao")->Text(), QStringLiteral("90.00"));
    EXPECT_EQ(Find<TButtonEdit>("edtKCSJ")->Text(), QStringLiteral("810.00"));
}

TEST_F(SettingsPage, NoChangesNothingAndTheNextEntryShowsTheRates)
{
    StartWindow();
    EnterSettings();
    Type(Find<TEditEx>("edtSetZLJE"), QStringLiteral("3"));
    const QString declined = Find<TEditEx>("edtSetZLJE")->Text();
    Answers = {platform::MsgResult::No};
    Click(Find<TImgCheckButton>("chkBtnZL"));
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(Rates().lateFeeRatePerDay, 5.0f);
    EXPECT_FALSE(AnyStored());
    EXPECT_EQ(Find<TEditEx>("edtSetZLJE")->Text(), declined); // kept until the next refill

    EnterSettings();
    EXPECT_EQ(Texts(), DefaultTexts());
    EXPECT_FALSE(Find<TEditEx>("edtSetZLJE")->Modified());
}

TEST_F(SettingsPage, TheSettingsButtonItselfAsksAndRefills)
{
    for (const auto answer : {platform::MsgResult::Yes, platform::MsgResult::No}) {
        SCOPED_TRACE(answer == platform::MsgResult::Yes ? "Yes" : "No");
        QFile::remove(HivePath());
        Boxes.clear();
        StartWindow();
        EnterSettings();
        Type(Find<TEditEx>("edtSetCZL"), QStringLiteral("8"));
        Answers = {answer};
        Click(Find<TImgCheckButton>("chkBtnSetting"));
        EXPECT_EQ(Questions(), 1);
        EXPECT_EQ(Find<platform::TPageControl>("pgMain")->currentWidget(), Find("tsSetting"));
        QStringList expected = DefaultTexts();
        if (answer == platform::MsgResult::Yes)
            expected[9] = QStringLiteral("8.00");
        EXPECT_EQ(Texts(), expected);
        for (TEditEx* e : Edits())
            EXPECT_FALSE(e->Modified());
        EXPECT_EQ(AnyStored(), answer == platform::MsgResult::Yes);
        Frm.reset();
    }
}

TEST_F(SettingsPage, PasteLeavesTheEditUnmarked)
{
    StartWindow();
    EnterSettings();
    Paste(Find<TEditEx>("edtSetGrShiYe"), QStringLiteral("3.5"));
    EXPECT_EQ(Find<TEditEx>("edtSetGrShiYe")->Text(), QStringLiteral("3.50"));
    EXPECT_FALSE(Find<TEditEx>("edtSetGrShiYe")->Modified());
    Click(Find<TImgCheckButton>("chkBtnSJ"));
    EXPECT_EQ(Questions(), 0);
    EnterSettings();
    EXPECT_EQ(Find<TEditEx>("edtSetGrShiYe")->Text(), QStringLiteral("1.00")); // replaced at the next entry

    Paste(Find<TEditEx>("edtSetGrShiYe"), QStringLiteral("3.5"));
    Click(Find<QPushButton>("Button1"));
    EXPECT_EQ(Rates().personalUnemployment, 3.5f);
    TCalcParams expected;
    expected.personalUnemployment = 3.5f;
    ExpectStored(expected);
}

TEST_F(SettingsPage, Button1SavesAllTenAndATenthIsStoredAsItsFloat)
{
    StartWindow();
    EnterSettings();
    Click(Find<QPushButton>("Button1")); // nothing edited: all ten are still written
    ExpectStored(TCalcParams{});
    EXPECT_EQ(Questions(), 0);

    // 5.00 with the caret at the start: 0 . 1 gives 0.10.
    Find<TEditEx>("edtSetZLJE")->setFocus();
    Find<TEditEx>("edtSetZLJE")->setCursorPosition(0);
    QTest::keyClicks(Find<TEditEx>("edtSetZLJE"), QStringLiteral("0.1"));
    ASSERT_EQ(Find<TEditEx>("edtSetZLJE")->Text(), QStringLiteral("0.10"));
    ASSERT_TRUE(Find<TEditEx>("edtSetZLJE")->Modified());
    Click(Find<QPushButton>("Button1"));
    EXPECT_EQ(Stored("ZLJE"), (Bytes{0x00, 0x00, 0x00, 0xA0, 0x99, 0x99, 0xB9, 0x3F}));
    EXPECT_EQ(Find<TEditEx>("edtSetZLJE")->Text(), QStringLiteral("0.10"));
    EXPECT_FALSE(Find<TEditEx>("edtSetZLJE")->Modified());

    // Read back by a fresh start.
    Frm.reset();
    StartWindow();
    EXPECT_EQ(Rates().lateFeeRatePerDay, 0.1f);
    EnterSettings();
    EXPECT_EQ(Find<TEditEx>("edtSetZLJE")->Text(), QStringLiteral("0.10"));
}

TEST_F(SettingsPage, ANewLateFeeRateRecomputesAsTheFieldsStand)
{
    StartWindow();
    Click(Find<TImgCheckButton>("chkBtnZL"));
    Paste(Find<TButtonEdit>("edtYJJE"), QStringLiteral("10000"));
    Find<QDateEdit>("edtYJRQ")->setDate(QDate(2009, 10, 1));
    Find<QDateEdit>("edtSJRQ")->setDate(QDate(2009, 10, 11));
    ASSERT_EQ(Find<TButtonEdit>("edtZLJE")->Text(), QStringLiteral("5,000.00"));
    EnterSettings();
    Paste(Find<TEditEx>("edtSetZLJE"), QStringLiteral("0.05"));
    Click(Find<QPushButton>("Button1"));
    EXPECT_EQ(Find<TButtonEdit>("edtZLJE")->Text(), QStringLiteral("50.00"));
    EXPECT_EQ(Find<TButtonEdit>("edtHJJE")->Text(), QStringLiteral("10,050.00"));
}

TEST_F(SettingsPage, ANewSalvageRateWaitsForTheNextCostChange)
{
    StartWindow();
    Click(Find<TImgCheckButton>("chkBtnZC"));
    Paste(Find<TButtonEdit>("edtGDYZ"), QStringLiteral("100000"));
    Paste(Find<TButtonEdit>("edtGDYJ"), QStringLiteral("10"));
    ASSERT_EQ(Find<TButtonEdit>("edtGDCZ")->Text(), QStringLiteral("5,000.00"));
    EnterSettings();
    Type(Find<TEditEx>("edtSetCZL"), QStringLiteral("8"));
    Click(Find<QPushButton>("Button1"));
    EXPECT_EQ(Rates().salvageRate, 8.0f);
    Click(Find<TImgCheckButton>("chkBtnZC"));
    EXPECT_EQ(Find<TButtonEdit>("edtGDCZ")->Text(), QStringLiteral("5,000.00"));
    EXPECT_EQ(Find<TButtonEdit>("edtZJE")->Text(), QStringLiteral("9,500.00"));
    Paste(Find<TButtonEdit>("edtGDYZ"), QStringLiteral("200000"));
    EXPECT_EQ(Find<TButtonEdit>("edtGDCZ")->Text(), QStringLiteral("16,000.00"));
    EXPECT_EQ(Find<TButtonEdit>("edtZJE")->Text(), QStringLiteral("18,400.00"));
}

TEST_F(SettingsPage, ClosingSavesAndAsksNothing)
{
    StartWindow();
    EnterSettings();
    Type(Find<TEditEx>("edtSetGrYangLao"), QStringLiteral("9"));
    ASSERT_TRUE(Find<TEditEx>("edtSetGrYangLao")->Modified());
    Frm->close();
    QApplication::processEvents();
    EXPECT_EQ(Questions(), 0);
    EXPECT_FALSE(AnyStored());
    EXPECT_EQ(Rates().personalPension, 8.0f);
}

// The hive file, except that one value cannot be written.
class RefusingRegistry final : public IRegistry {
public:
    explicit RefusingRegistry(std::string refused) : FRefused(std::move(refused)) {}
    RegKey OpenKey(RegKey p, std::string_view k) override { return FHive.OpenKey(p, k); }
    RegKey CreateKey(RegKey p, std::string_view k) override { return FHive.CreateKey(p, k); }
    bool ReadValue(RegKey k, std::string_view n, RegistryValue& v) override
    {
        return FHive.ReadValue(k, n, v);
    }
    bool WriteBinary(RegKey k, std::string_view n, std::span<const std::uint8_t> d) override
    {
        return n != FRefused && FHive.WriteBinary(k, n, d);
    }
    void CloseKey(RegKey k) override { FHive.CloseKey(k); }

private:
    HiveFileRegistry FHive{DefaultHivePath()};
    std::string FRefused;
};

class RefusedSave : public SettingsPage {
protected:
    void SetUp() override
    {
        SettingsPage::SetUp();
        if (IsSkipped())
            return;
        SetUserRegistryFactory([] { return std::make_unique<RefusingRegistry>("QY_YangLao"); });
        StartWindow();
        Click(Find<TImgCheckButton>("chkBtnZL"));
        Paste(Find<TButtonEdit>("edtYJJE"), QStringLiteral("1000"));
        Find<QDateEdit>("edtYJRQ")->setDate(QDate(2009, 10, 1));
        Find<QDateEdit>("edtSJRQ")->setDate(QDate(2009, 10, 3));
        EnterSettings();
        Type(Find<TEditEx>("edtSetZLJE"), QStringLiteral("1"));
    }
    // The values before the refused one are written, the rest are not.
    void ExpectPartialSave()
    {
        TCalcParams defaults;
        for (std::size_t i = 0; i < kRates.size(); ++i) {
            SCOPED_TRACE(kRates[i].valueName);
            if (i < 4) {
                const auto record = ParamToRecord(defaults.*kRates[i].field);
                EXPECT_EQ(Stored(kRates[i].valueName), Bytes(record.begin(), record.end()));
            } else {
                EXPECT_FALSE(Stored(kRates[i].valueName));
            }
        }
        // The rates are applied and the late fee already recomputed with them.
        EXPECT_EQ(Rates().lateFeeRatePerDay, 1.0f);
        EXPECT_EQ(Find<TButtonEdit>("edtZLJE")->Text(), QStringLiteral("20.00"));
    }
};

TEST_F(RefusedSave, FromButton1ShowsTheErrorAndKeepsTheEdits)
{
    Click(Find<QPushButton>("Button1"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, QStringLiteral("Failed to set data for 'QY_YangLao'"));
    EXPECT_EQ(Boxes[0].caption, QStringLiteral("Talvex"));
    EXPECT_EQ(Boxes[0].icon, platform::MsgIcon::Error);
    ExpectPartialSave();
    // No refill: the typed text and its mark stay.
    EXPECT_EQ(Find<TEditEx>("edtSetZLJE")->Text(), QStringLiteral("1.00"));
    EXPECT_TRUE(Find<TEditEx>("edtSetZLJE")->Modified());
}

TEST_F(RefusedSave, OnLeavingStopsTheNavigation)
{
    Answers = {platform::MsgResult::Yes};
    // The error escapes the click to the application object, which shows it in the error box.
    Click(Find<TImgCheckButton>("chkBtnZL"));
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].text, QStringLiteral("参数配置已更改,是否保存?"));
    EXPECT_EQ(Boxes[1].text, QStringLiteral("Failed to set data for 'QY_YangLao'"));
    EXPECT_EQ(Boxes[1].icon, platform::MsgIcon::Error);
    ExpectPartialSave();
    EXPECT_EQ(Find<platform::TPageControl>("pgMain")->currentWidget(), Find("tsSetting"));
    EXPECT_EQ(Find<QLabel>("lblCaption")->text(), QStringLiteral("系统参数设置"));
    EXPECT_TRUE(Find<TImgCheckButton>("chkBtnSetting")->Checked());
    EXPECT_FALSE(Find<TImgCheckButton>("chkBtnZL")->Checked());
}

} // namespace

// The ink of one text drawn in `font` and `colour` on white: the sum of its darkness.
static qint64 Ink(const QImage& image, QRect area)
{
    qint64 sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += 255 - qRed(image.pixel(x, y));
    return sum;
}

TEST_F(SettingsPage, ThePercentSignsShowWholeInTheirBoxes)
{
    StartWindow();
    EnterSettings();
    for (QLabel* label : {Find<QLabel>("Label40"), Find<QLabel>("Label43")}) {
        // The label as it paints itself in its place, and the same sign drawn with room to spare.
        QImage shown(label->size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        label->render(&shown, {}, {}, QWidget::DrawChildren);
        QImage free(64, 64, QImage::Format_RGB32);
        free.fill(Qt::white);
        {
            QPainter p(&free);
            p.setFont(label->font());
            p.setPen(label->palette().color(QPalette::WindowText));
            p.drawText(QPoint(20, 40), label->text());
        }
        const qint64 whole = Ink(free, free.rect());
        ASSERT_GT(whole, 0);
        EXPECT_GE(Ink(shown, shown.rect()), whole * 97 / 100)
            << label->objectName().toStdString() << " is cut: " << label->size().width() << "x"
            << label->size().height() << ", sign "
            << QFontMetrics(label->font()).boundingRect(label->text()).width() << " wide";
    }
}
