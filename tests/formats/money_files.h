#pragma once
// A scratch folder for the files the tests write, and the shipped data files read.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "formats/money/AccountsSheet.h"
#include "formats/money/MoneyLayout.h"

namespace money_files {

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
            ("talvex-money-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

inline std::string Bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline payrun::Accounts SmallChart()
{
    for (payrun::AccountChart& chart : payrun::ReadAccountChartsFile(TALVEX_SHIPPED_CHARTS))
        if (chart.key == "small")
            return std::move(chart.accounts);
    ADD_FAILURE() << "no small chart";
    return {};
}

} // namespace money_files
