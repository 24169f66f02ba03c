// Finding the columns of a pay sheet or an opening-figures sheet, and checking every cell.
#include "ledger/PaySheet.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <tuple>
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

// Each an amount taken off the income before tax, which is what 其他扣除 is to the rule: the
// standard part of a 公务交通 or 通讯 allowance (国税发〔1999〕58号), a lawyer's assistant's case
// costs (国税发〔2000〕149号), 西藏's additional deduction. The adjustment and the treaty relief
// work otherwise, and the ledger has nowhere to keep them.
const std::array<FoldedColumn, 6> kFoldedPayColumns = {{
    {"公务交通费用", kOther},
    {"通讯费用", kOther},
    {"律师办案费用", kOther},
    {"住房公积金和年金调整", std::nullopt},
    {"西藏附加减除费用", kOther},
    {"协定减免", std::nullopt},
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

// C0 and C1 controls and DEL, the Unicode line and paragraph separators, and the bidirectional
// embeddings, overrides and isolates: each breaks a report's rows or shows a name other than
// the one stored. The text is UTF-8 already, so the bytes say it.
bool HasControlCharacter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true; // U+0080..U+009F
        if (byte == 0xE2 && i + 2 < text.size()) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            const auto third = static_cast<unsigned char>(text[i + 2]);
            if ((second == 0x80 && third >= 0xA8 && third <= 0xAE) || // U+2028..U+202E
                (second == 0x81 && third >= 0xA6 && third <= 0xA9)) // U+2066..U+2069
                return true;
        }
    }
    return false;
}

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

// A heading as the tables name it: no spaces or required-marks around it, ASCII parentheses.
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
                       std::array<Cents, N> Row::*values, bool withFlags)
{
    std::vector<std::string_view> known = {kEmployeeNumber, kName, kIdType, kIdNumber, kNote};
    for (const AmountColumn& column : amounts)
        known.push_back(column.heading);
    if (withFlags) {
        known.insert(known.end(), {kLowIncome, kFirstWages});
        for (const FoldedColumn& column : kFoldedPayColumns)
            known.push_back(column.heading);
    }
    std::size_t headerIndex = 0;
    const Columns columns = FindColumns(sheet, headerIndex, known);
    const auto index = [&](std::string_view heading) -> std::optional<std::size_t> {
        const auto it = columns.at.find(std::string(heading));
        return it == columns.at.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    };
    ParsedSheet<Row> parsed;
    std::vector<std::string_view> missing;
    for (const std::string_view required :
         {kIdType, withFlags ? amounts[kIncome].heading : std::string_view()})
        if (!required.empty() && !index(required))
            missing.push_back(required);
    if (!missing.empty())
        throw SheetError("标题行（第" + std::to_string(columns.headerRow) + "行）缺少必需的列：" +
                         Joined(missing));
    if (!columns.unknown.empty())
        parsed.warnings.push_back("已忽略无法识别的列：" + Joined(columns.unknown));

    const std::size_t nameAt = *index(kName), idNumberAt = *index(kIdNumber), idTypeAt = *index(kIdType);
    const std::optional<std::size_t> employeeAt = index(kEmployeeNumber);
    const std::optional<std::size_t> lowIncomeAt = withFlags ? index(kLowIncome) : std::nullopt;
    const std::optional<std::size_t> firstWagesAt = withFlags ? index(kFirstWages) : std::nullopt;
    std::array<std::optional<std::size_t>, N> amountAt;
    for (std::size_t a = 0; a < N; ++a)
        amountAt[a] = index(amounts[a].heading);
    std::array<std::optional<std::size_t>, kFoldedPayColumns.size()> foldedAt;
    for (std::size_t f = 0; withFlags && f < foldedAt.size(); ++f)
        foldedAt[f] = index(kFoldedPayColumns[f].heading);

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
                if (withFlags && a == kIncome)
                    bad(amounts[a].heading, "必填，但为空");
                continue;
            }
            std::string reason;
            if (const std::optional<Cents> cents = ReadAmount(text, reason))
                (row.*values)[a] = *cents;
            else
                bad(amounts[a].heading, std::move(reason));
        }
        if constexpr (std::is_same_v<Row, PayRow>) {
            for (std::size_t f = 0; f < foldedAt.size(); ++f) {
                const FoldedColumn& column = kFoldedPayColumns[f];
                const std::string_view text = foldedAt[f] ? cell(*foldedAt[f]) : std::string_view();
                std::string reason;
                const std::optional<Cents> cents = text.empty() ? Cents{0} : ReadAmount(text, reason);
                if (!cents)
                    bad(column.heading, std::move(reason));
                else if (*cents == 0)
                    continue;
                else if (!column.into)
                    bad(column.heading, "台账不能记入此项，请留空或填 0：" + Shown(text));
                else if (*cents > iit::kMaxMoney - row.amounts[*column.into])
                    bad(column.heading,
                        "与" + std::string(amounts[*column.into].heading) + "合计过大：" + Shown(text));
                else
                    row.amounts[*column.into] += *cents;
            }
            // More tax-free than income would make the year's income negative and hide later tax.
            const bool incomeRead =
                std::none_of(parsed.bad.begin() + static_cast<std::ptrdiff_t>(badBefore), parsed.bad.end(),
                             [&](const BadRow& b) { return b.column == amounts[kIncome].heading; });
            if (incomeRead && row.amounts[kTaxFree] > row.amounts[kIncome])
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
