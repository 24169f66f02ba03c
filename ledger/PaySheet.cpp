// Finding the columns of a pay sheet or an opening-figures sheet, and checking every cell.
#include "ledger/PaySheet.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "ledger/SheetCells.h"

namespace ledger {

const std::array<AmountColumn, kPayAmountCount> kPayAmountColumns = {{
    {"本期收入", "income"},
    {"本期免税收入", "tax_free"},
    {"基本养老保险费", "pension"},
    {"基本医疗保险费", "medical"},
    {"失业保险费", "unemployment"},
    {"住房公积金", "housing_fund"},
    {"累计子女教育", "child_education"},
    {"累计继续教育", "continuing_education"},
    {"累计住房贷款利息", "loan_interest"},
    {"累计住房租金", "rent"},
    {"累计赡养老人", "elderly_care"},
    {"累计3岁以下婴幼儿照护", "infant_care"},
    {"累计个人养老金", "private_pension"},
    {"企业(职业)年金", "annuity"},
    {"商业健康保险", "health_insurance"},
    {"税延养老保险", "deferred_pension"},
    {"其他", "other"},
    {"准予扣除的捐赠额", "donation"},
    {"减免税额", "relief"},
}};

// The 证件类型 the tax client's withholding template takes, as it spells them.
const std::array<std::string_view, 15> kIdTypes = {
    kResidentId,
    "中国护照",
    "港澳居民来往内地通行证",
    "台湾居民来往大陆通行证",
    "外国护照",
    "外国人永久居留身份证",
    "港澳台居民居住证",
    "港澳居民居住证",
    "台湾居民居住证",
    "中华人民共和国港澳居民居住证",
    "中华人民共和国台湾居民居住证",
    "外国人工作许可证（A类）",
    "外国人工作许可证（B类）",
    "外国人工作许可证（C类）",
    "其他个人证件",
};

const std::array<AmountColumn, kOpeningFigureCount> kOpeningColumns = {{
    {"累计收入", "income"},
    {"累计免税收入", "tax_free"},
    {"累计减除费用", "allowance"},
    {"累计专项扣除", "special"},
    {"累计其他扣除", "other"},
    {"累计减免税额", "relief"},
    {"累计已预扣预缴税额", "withheld"},
}};

namespace {

using namespace cells;

constexpr std::string_view kLowIncome = "适用6万元减除";
constexpr std::string_view kFirstWages = "本年首次取得工资";

std::optional<bool> ReadFlag(std::string_view cell)
{
    if (cell.empty() || cell == "否" || cell == "0")
        return false;
    if (cell == "是" || cell == "1")
        return true;
    return std::nullopt;
}

template <class Row, std::size_t N>
ParsedSheet<Row> Parse(const Sheet& sheet, const std::array<AmountColumn, N>& amounts,
                       std::array<Cents, N> Row::*values, bool withFlags)
{
    std::vector<std::string_view> known = {kEmployeeNumber, kName, kIdType, kIdNumber, kNote};
    for (const AmountColumn& column : amounts)
        known.push_back(column.heading);
    if (withFlags)
        known.insert(known.end(), {kLowIncome, kFirstWages});
    std::size_t headerIndex = 0;
    const Columns columns = FindColumns(sheet, headerIndex, known);
    ParsedSheet<Row> parsed;
    columns.Require({kIdType});
    if (withFlags)
        columns.Require({amounts[kIncome].heading});
    if (!columns.unknown.empty())
        parsed.warnings.push_back("已忽略无法识别的列：" + Joined(columns.unknown));

    const PersonColumns personAt(columns);
    const std::optional<std::size_t> lowIncomeAt = withFlags ? columns.Find(kLowIncome) : std::nullopt;
    const std::optional<std::size_t> firstWagesAt = withFlags ? columns.Find(kFirstWages) : std::nullopt;
    const std::array<std::optional<std::size_t>, N> amountAt = AmountsAt(columns, amounts);

    FirstRows firstRowOf(sheet.size());
    parsed.rows.reserve(sheet.size() - headerIndex);
    for (std::size_t r = headerIndex + 1; r < sheet.size(); ++r) {
        const Sheet::Row line = sheet[r];
        const auto cell = [&](std::size_t c) { return Trim(line[c]); };
        if (!HasAnything(line))
            continue;
        ++parsed.dataRows;
        const std::size_t badBefore = parsed.bad.size();
        const BadCell bad = [&](std::string_view column, std::string reason) {
            parsed.bad.push_back(BadRow{line.number, std::string(column), std::move(reason)});
        };
        // Made in its place, and taken back if anything in it is bad.
        Row& row = parsed.rows.emplace_back();
        ReadPerson(line, personAt, row, bad);
        firstRowOf.Check(line, personAt, row, bad);
        ReadAmounts(line, amountAt, amounts, withFlags ? std::optional<std::size_t>(kIncome) : std::nullopt,
                    row.*values, bad);
        if constexpr (std::is_same_v<Row, PayRow>) {
            // More tax-free than income would make the year's income negative and hide later tax.
            if (!HasBadCell(parsed.bad, badBefore, amounts[kIncome].heading) &&
                row.amounts[kTaxFree] > row.amounts[kIncome])
                bad(amounts[kTaxFree].heading, "大于本期收入：" + Shown(cell(*amountAt[kTaxFree])));
            for (const auto& [at, heading, flag] : {std::tuple{lowIncomeAt, kLowIncome, &row.lowIncome},
                                                    std::tuple{firstWagesAt, kFirstWages, &row.firstWages}}) {
                if (!at)
                    continue;
                if (const std::optional<bool> value = ReadFlag(cell(*at)))
                    *flag = *value;
                else
                    bad(heading, "应为 是、否、1、0 或空：" + Shown(cell(*at)));
            }
        }
        if (parsed.bad.size() != badBefore)
            parsed.rows.pop_back();
    }
    return parsed;
}

} // namespace

ParsedSheet<PayRow> ParsePaySheet(const Sheet& sheet)
{
    return Parse<PayRow>(sheet, kPayAmountColumns, &PayRow::amounts, true);
}

ParsedSheet<OpeningRow> ParseOpeningSheet(const Sheet& sheet)
{
    return Parse<OpeningRow>(sheet, kOpeningColumns, &OpeningRow::figures, false);
}

std::optional<std::string_view> KnownIdType(std::string_view text)
{
    if (text.find_first_of("()") == std::string_view::npos) {
        for (const std::string_view type : kIdTypes)
            if (type == text)
                return type;
        return std::nullopt;
    }
    std::string spelt(text);
    for (const auto& [ascii, wide] : {std::pair<char, std::string_view>{'(', "（"}, {')', "）"}})
        for (std::size_t at; (at = spelt.find(ascii)) != std::string::npos;)
            spelt.replace(at, 1, wide);
    for (const std::string_view type : kIdTypes)
        if (type == spelt)
            return type;
    return std::nullopt;
}

bool IsResidentIdNumber(std::string_view number)
{
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kCheck[11] = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};
    if (number.size() != 18)
        return false;
    int sum = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        if (number[i] < '0' || number[i] > '9')
            return false;
        sum += (number[i] - '0') * kWeights[i];
    }
    const char last = number[17] == 'x' ? 'X' : number[17];
    return last == kCheck[sum % 11];
}

} // namespace ledger
