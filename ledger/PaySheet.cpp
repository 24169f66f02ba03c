// Finding the columns of a pay sheet or an opening-figures sheet, and checking every cell.
#include "ledger/PaySheet.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "core/NumberText.h"
#include "ledger/TextIndex.h"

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

constexpr std::string_view kEmployeeNumber = "工号";
constexpr std::string_view kName = "姓名";
constexpr std::string_view kIdType = "证件类型";
constexpr std::string_view kIdNumber = "证件号码";
constexpr std::string_view kLowIncome = "适用6万元减除";
constexpr std::string_view kFirstWages = "本年首次取得工资";
// Known to the template and of no use to the rule.
constexpr std::string_view kNote = "备注";

// Spaces (ASCII and the ideographic space) around a cell.
std::string_view Trim(std::string_view s)
{
    static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    for (;;) {
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        else if (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        else if (s.starts_with(kIdeographicSpace))
            s.remove_prefix(kIdeographicSpace.size());
        else if (s.ends_with(kIdeographicSpace))
            s.remove_suffix(kIdeographicSpace.size());
        else
            return s;
    }
}

} // namespace

std::string Heading(std::string_view cell)
{
    std::string h(Trim(cell));
    while (!h.empty() && h.front() == '*')
        h.erase(0, 1);
    while (!h.empty() && h.back() == '*')
        h.pop_back();
    for (const auto& [wide, ascii] : {std::pair<std::string_view, char>{"（", '('}, {"）", ')'}})
        for (std::size_t at; (at = h.find(wide)) != std::string::npos;)
            h.replace(at, wide.size(), 1, ascii);
    return std::string(Trim(h));
}

namespace {

// Input echoed in a reason, cut so one bad cell cannot flood the list.
std::string Shown(std::string_view text)
{
    if (text.size() <= 40)
        return std::string(text);
    std::size_t cut = 40;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "…";
}

// An amount in exact cents, or the reason it is not one. Thousands separators are taken where a
// spreadsheet would put them (1,234.56), as a typed number has them.
std::optional<Cents> ReadAmount(std::string_view cell, std::string& reason)
{
    // Most cells are plain amounts: read as they stand, without a copy (one with a separator is
    // never read so).
    if (const std::optional<Cents> cents = iit::ParseMoney(cell); cents && *cents >= 0)
        return cents;
    std::string text(cell);
    if (TNumberSyntax syntax; text.find(',') != std::string::npos && ScanNumber(text, kTypedGrammar, syntax))
        std::erase(text, ',');
    if (const std::optional<Cents> cents = iit::ParseMoney(text)) {
        if (*cents < 0) {
            reason = "金额为负：" + Shown(cell);
            return std::nullopt;
        }
        return cents;
    }
    const std::size_t dot = text.find('.');
    const std::string_view digits = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
    if (digits.starts_with('.') || digits.ends_with('.')) {
        reason = "金额格式不对：" + Shown(cell);
        return std::nullopt;
    }
    if (!digits.empty() && digits.find_first_not_of("0123456789.") == std::string_view::npos &&
        std::count(digits.begin(), digits.end(), '.') <= 1 && digits != ".") {
        if (dot != std::string::npos && text.size() - dot - 1 > 2)
            reason = "小数超过两位：" + Shown(cell);
        else
            reason = "金额过大：" + Shown(cell);
    } else {
        reason = "不是数字：" + Shown(cell);
    }
    return std::nullopt;
}

std::optional<bool> ReadFlag(std::string_view cell)
{
    if (cell.empty() || cell == "否" || cell == "0")
        return false;
    if (cell == "是" || cell == "1")
        return true;
    return std::nullopt;
}

template <class Texts> std::string Joined(const Texts& texts)
{
    std::string list;
    for (const auto& t : texts)
        list.append(list.empty() ? "" : "、").append(t);
    return list;
}

// Where each column of interest stands in the header row.
struct Columns {
    int headerRow = 0;
    std::unordered_map<std::string, std::size_t> at;
    std::vector<std::string> unknown;
};

Columns FindColumns(const Sheet& sheet, std::size_t& headerIndex, const std::vector<std::string_view>& known)
{
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        Columns columns;
        std::vector<std::string> repeated;
        for (std::size_t c = 0; c < sheet[r].size(); ++c) {
            std::string heading = Heading(sheet[r][c]);
            if (heading.empty())
                continue;
            const bool used = std::find(known.begin(), known.end(), heading) != known.end();
            if (!columns.at.emplace(heading, c).second && used &&
                std::find(repeated.begin(), repeated.end(), heading) == repeated.end())
                repeated.push_back(std::move(heading));
        }
        if (!columns.at.contains(std::string(kName)) || !columns.at.contains(std::string(kIdNumber)))
            continue;
        headerIndex = r;
        columns.headerRow = sheet[r].number;
        // Two columns of one heading: taking either would drop the other's figures unseen.
        if (!repeated.empty())
            throw SheetError("标题行（第" + std::to_string(columns.headerRow) + "行）有重复的列：" +
                             Joined(repeated));
        for (std::size_t c = 0; c < sheet[r].size(); ++c) {
            const std::string heading = Heading(sheet[r][c]);
            if (!heading.empty() && std::find(known.begin(), known.end(), heading) == known.end())
                columns.unknown.push_back(heading);
        }
        return columns;
    }
    throw SheetError("找不到标题行：没有哪一行同时有 姓名 和 证件号码");
}

template <class Row, std::size_t N>
ParsedSheet<Row> Parse(const Sheet& sheet, const std::array<AmountColumn, N>& amounts,
                       std::array<Cents, N> Row::*values, const std::vector<std::string>& extra = {})
{
    constexpr bool withFlags = std::is_base_of_v<PayRow, Row>;
    constexpr bool paySheet = std::is_same_v<Row, PayRow>;
    constexpr bool wageList = std::is_same_v<Row, WageRow>;
    constexpr std::size_t first = wageList ? kFirstWageListAmount : 0;
    std::vector<std::string_view> known = {kEmployeeNumber, kName, kIdType, kIdNumber, kNote};
    for (std::size_t a = first; a < N; ++a)
        known.push_back(amounts[a].heading);
    if (withFlags)
        known.insert(known.end(), {kLowIncome, kFirstWages});
    known.insert(known.end(), extra.begin(), extra.end());
    std::size_t headerIndex = 0;
    const Columns columns = FindColumns(sheet, headerIndex, known);
    const auto index = [&](std::string_view heading) -> std::optional<std::size_t> {
        const auto it = columns.at.find(std::string(heading));
        return it == columns.at.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    };
    ParsedSheet<Row> parsed;
    std::vector<std::string_view> missing;
    for (const std::string_view required :
         {kIdType, paySheet ? amounts[kIncome].heading : std::string_view()})
        if (!required.empty() && !index(required))
            missing.push_back(required);
    if (!missing.empty())
        throw SheetError("标题行（第" + std::to_string(columns.headerRow) + "行）缺少必需的列：" +
                         Joined(missing));
    if (!columns.unknown.empty() && !wageList)
        parsed.warnings.push_back("已忽略无法识别的列：" + Joined(columns.unknown));
    parsed.unknownColumns = columns.unknown;

    const std::size_t nameAt = *index(kName), idNumberAt = *index(kIdNumber), idTypeAt = *index(kIdType);
    const std::optional<std::size_t> employeeAt = index(kEmployeeNumber);
    const std::optional<std::size_t> lowIncomeAt = withFlags ? index(kLowIncome) : std::nullopt;
    const std::optional<std::size_t> firstWagesAt = withFlags ? index(kFirstWages) : std::nullopt;
    std::array<std::optional<std::size_t>, N> amountAt;
    for (std::size_t a = first; a < N; ++a)
        amountAt[a] = index(amounts[a].heading);
    std::vector<std::optional<std::size_t>> extraAt;
    for (const std::string& heading : extra)
        extraAt.push_back(index(heading));

    // 证件号码 → its first row. The keys are the sheet's own text, but for a number written with a
    // small x, which is kept as its capital form.
    TextIndex firstRowOf(sheet.size());
    std::deque<std::string> capitalised;
    parsed.rows.reserve(sheet.size() - headerIndex);
    for (std::size_t r = headerIndex + 1; r < sheet.size(); ++r) {
        const Sheet::Row line = sheet[r];
        const auto cell = [&](std::size_t c) { return Trim(line[c]); };
        bool anything = false;
        for (std::size_t c = 0; c < line.size() && !anything; ++c)
            anything = !Trim(line[c]).empty();
        if (!anything)
            continue;
        ++parsed.dataRows;
        const std::size_t badBefore = parsed.bad.size();
        const auto bad = [&](std::string_view column, std::string reason) {
            parsed.bad.push_back(BadRow{line.number, std::string(column), std::move(reason)});
        };
        // Made in its place, and taken back if anything in it is bad.
        Row& row = parsed.rows.emplace_back();
        row.row = line.number;
        row.name = cell(nameAt);
        row.idType = cell(idTypeAt);
        row.idNumber = cell(idNumberAt);
        if (employeeAt)
            row.employeeNumber = cell(*employeeAt);
        for (const auto& [heading, value] : {std::pair{kName, &row.name}, std::pair{kIdType, &row.idType},
                                             std::pair{kIdNumber, &row.idNumber}})
            if (value->empty())
                bad(heading, "必填，但为空");
        // A tab or line end would split the row in every report written from the ledger.
        for (const auto& [heading, value] :
             {std::pair{kEmployeeNumber, &row.employeeNumber}, std::pair{kName, &row.name},
              std::pair{kIdType, &row.idType}, std::pair{kIdNumber, &row.idNumber}})
            if (HasControlCharacter(*value))
                bad(heading, "含有控制字符（如制表符、换行）");
        if (!row.idType.empty()) {
            if (const std::optional<std::string_view> type = KnownIdType(row.idType))
                row.idType = *type;
            else
                bad(kIdType, "不是个税扣缴客户端所列的证件类型：" + Shown(row.idType));
        }
        if (row.idType == kResidentId && row.idNumber.size() == 15 &&
            row.idNumber.find_first_not_of("0123456789") == std::string::npos) {
            bad(kIdNumber, "是15位的旧居民身份证号码，请填写18位号码：" + row.idNumber);
        } else if (row.idType == kResidentId && !row.idNumber.empty()) {
            if (!IsResidentIdNumber(row.idNumber))
                bad(kIdNumber, "不是有效的居民身份证号码（校验位不符）：" + Shown(row.idNumber));
            else if (row.idNumber.back() == 'x')
                row.idNumber.back() = 'X';
        }
        if (!row.idNumber.empty()) {
            const std::string_view key =
                row.idNumber == cell(idNumberAt) ? cell(idNumberAt) : capitalised.emplace_back(row.idNumber);
            const auto [firstRow, first] = firstRowOf.Emplace(key, static_cast<std::uint32_t>(line.number));
            if (!first)
                bad(kIdNumber, "与第" + std::to_string(firstRow) + "行的证件号码相同");
        }
        for (std::size_t a = 0; a < N; ++a) {
            const std::string_view text = amountAt[a] ? cell(*amountAt[a]) : std::string_view();
            if (text.empty()) {
                if (paySheet && a == kIncome)
                    bad(amounts[a].heading, "必填，但为空");
                continue;
            }
            std::string reason;
            if (const std::optional<Cents> cents = ReadAmount(text, reason))
                (row.*values)[a] = *cents;
            else
                bad(amounts[a].heading, std::move(reason));
        }
        if constexpr (paySheet) {
            // More tax-free than income would make the year's income negative and hide later tax.
            const bool incomeRead =
                std::none_of(parsed.bad.begin() + static_cast<std::ptrdiff_t>(badBefore), parsed.bad.end(),
                             [&](const BadRow& b) { return b.column == amounts[kIncome].heading; });
            if (incomeRead && row.amounts[kTaxFree] > row.amounts[kIncome])
                bad(amounts[kTaxFree].heading, "大于本期收入：" + Shown(cell(*amountAt[kTaxFree])));
        }
        if constexpr (wageList) {
            row.extra.resize(extra.size());
            for (std::size_t e = 0; e < extra.size(); ++e) {
                const std::string_view text = extraAt[e] ? cell(*extraAt[e]) : std::string_view();
                std::string reason;
                if (text.empty())
                    continue;
                if (const std::optional<Cents> cents = ReadAmount(text, reason))
                    row.extra[e] = *cents;
                else
                    bad(extra[e], std::move(reason));
            }
        }
        if constexpr (withFlags) {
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
    return Parse<PayRow>(sheet, kPayAmountColumns, &PayRow::amounts);
}

ParsedSheet<OpeningRow> ParseOpeningSheet(const Sheet& sheet)
{
    return Parse<OpeningRow>(sheet, kOpeningColumns, &OpeningRow::figures);
}

ParsedSheet<WageRow> ParseWageList(const Sheet& sheet, const std::vector<std::string>& extra)
{
    return Parse<WageRow, kPayAmountCount>(sheet, kPayAmountColumns, &WageRow::amounts, extra);
}

std::vector<std::string_view> WageListHeadings()
{
    std::vector<std::string_view> headings = {kEmployeeNumber, kName,      kIdType,    kIdNumber,
                                              kNote,           kLowIncome, kFirstWages};
    for (const AmountColumn& column : kPayAmountColumns)
        headings.push_back(column.heading);
    return headings;
}

} // namespace ledger
