// The Windows DLL as a host meets it: loaded by name, CalcFinance found under
// its undecorated name, the version record a host reads, and lines holding
// characters the ANSI code page lacks.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <ostream>
#include <string>

#include "ansi_code_page.hpp"
#include "reply_check.hpp"

namespace {

constexpr const wchar_t *kDll = L"ZelkoraCalculatorFinance.dll";

using CalcFinanceFunction = const wchar_t *(__cdecl *)(const wchar_t *);

TEST(Dll, LoadsAndAnswersThroughItsUndecoratedExport) {
  HMODULE module = LoadLibraryW(kDll);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  const FARPROC address = GetProcAddress(module, "CalcFinance");
  ASSERT_NE(address, nullptr);
  CalcFinanceFunction calc = nullptr;
  static_assert(sizeof calc == sizeof address);
  std::memcpy(&calc, &address, sizeof calc);
  EXPECT_EQ(std::wstring(calc(L"pv 1000 0.05 10")), L"Present Value: 613.91 (Value today of future cash flow)");
  EXPECT_EQ(GetProcAddress(module, "_CalcFinance"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

// A character the code page lacks is read as its default character, '?',
// never as a lookalike of it (U+2212 as '-', U+221E as '8', fullwidth "pv").
struct CodePageLine {
  UINT code_page;
  const wchar_t *line;
  const wchar_t *reply;
};

std::ostream &operator<<(std::ostream &out, const CodePageLine &c) {
  return out << c.code_page << ": " << zelkora::test::narrow_for_message(c.line);
}

class UnderCodePage : public ::testing::TestWithParam<CodePageLine> {
 protected:
  void SetUp() override {
    zelkora::test::require_ansi_code_page(GetParam().code_page);
    if (IsSkipped() || HasFatalFailure()) return;
    module_ = LoadLibraryW(kDll);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    const FARPROC address = GetProcAddress(module_, "CalcFinance");
    ASSERT_NE(address, nullptr);
    std::memcpy(&calc_, &address, sizeof calc_);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  CalcFinanceFunction calc_ = nullptr;
};

TEST_P(UnderCodePage, ReadsWhatItLacksAsItsDefaultCharacter) {
  EXPECT_EQ(std::wstring(calc_(GetParam().line)), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnderCodePage,
    ::testing::Values(
        CodePageLine{1252, L"pv 1000 \u22120.05 10", L"Present Value: 1000.00 (Value today of future cash flow)"},
        CodePageLine{1252, L"pv \u221e 0.05 10", L"Present Value: 0.00 (Value today of future cash flow)"},
        CodePageLine{1252, L"\uff50\uff56 \uff11\uff10\uff10\uff10 0.05 10", L"Unknown function: ??"},
        CodePageLine{1252, L"\uff50\uff56 1000 0.05 10", L"Unknown function: ??"},
        CodePageLine{1252, L"caf\u00e9 1", L"Unknown function: caf\u00e9"},
        CodePageLine{932, L"pv 1000 \u22120.05 10", L"Present Value: 1000.00 (Value today of future cash flow)"},
        CodePageLine{932, L"\uff50\uff56 1000 0.05 10", L"Unknown function: \uff50\uff56"},
        CodePageLine{932, L"caf\u00e9 1", L"Unknown function: caf?"}));

// The module's version record: 1, 0, 0, 1, U.S. English with the Unicode
// code page (translation 0409 04B0).
TEST(Dll, CarriesItsVersionRecord) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(kDll, &handle);
  ASSERT_GT(size, 0u) << "error " << GetLastError();
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(kDll, 0, size, data.data()));

  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  WORD *translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                             &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04B0);

  const auto text = [&](const wchar_t *name) {
    wchar_t *value = nullptr;
    UINT chars = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void **>(&value), &chars)) return std::wstring();
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"FileVersion"), L"1, 0, 0, 1");
  EXPECT_EQ(text(L"ProductVersion"), L"1, 0, 0, 1");
  EXPECT_EQ(text(L"InternalName"), L"ZelkoraCalculatorFinance");
  EXPECT_EQ(text(L"OriginalFilename"), L"ZelkoraCalculatorFinance.dll");
}

}  // namespace
