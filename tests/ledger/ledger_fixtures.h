#pragma once
// What the ledger tests share: a scratch folder per test, files written into it, valid
// 居民身份证 numbers (resident_id.h), and pay sheets as CSV text.
#include <gtest/gtest.h>

#include "tests/ledger/resident_id.h"
#include "tests/support/test_env.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ledger_test {

namespace fs = std::filesystem;
using testenv::U8;

// A fresh folder for the running test, removed at its end.
class ScratchDir {
public:
    ScratchDir()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::path(testing::TempDir()) /
            ("talvex_ledger_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
             std::to_string(getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // What a test made read-only is made writable again first: Windows deletes no read-only file.
    ~ScratchDir()
    {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(path_, error))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
        fs::remove_all(path_, error);
    }
    fs::path operator/(const std::string& name) const { return path_ / testenv::Path(name); }

private:
    fs::path path_;
};

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const std::string kSheetHeader = "工号,姓名,证件类型,证件号码,本期收入,基本养老保险费,累计子女教育\n";

// A row of the sheet above: person n with income and pension (yuan text) and the child
// education column.
inline std::string StaffRow(int n, const std::string& income, const std::string& pension = "",
                            const std::string& child = "")
{
    return std::to_string(n) + ",员工" + std::to_string(n) + ",居民身份证," + PersonId(n) + "," + income +
        "," + pension + "," + child + "\n";
}

} // namespace ledger_test
