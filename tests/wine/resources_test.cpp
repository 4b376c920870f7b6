// The Windows program's resources, linked into this test program as into the program: the icon at
// every size a desktop draws, the version, and the manifest, whose effects (common controls 6,
// per-monitor DPI awareness) are seen in the running process.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kMainFrameIcon = 128; // IDR_MAINFRAME (res/resource.h)

std::string ResourceText(const wchar_t* type, int id)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (found == nullptr)
        return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return std::string(data, SizeofResource(nullptr, found));
}

std::wstring VersionString(const std::vector<char>& info, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    if (VerQueryValueW(info.data(), path.c_str(), &value, &length) == 0 || length == 0)
        return {};
    return static_cast<const wchar_t*>(value);
}

TEST(Resources, IconAtEverySizeADesktopDraws)
{
    const std::string group = ResourceText(RT_GROUP_ICON, kMainFrameIcon);
    ASSERT_GE(group.size(), 6u) << "no icon group " << kMainFrameIcon;
    // The group: a 6-byte header (reserved, type, count), then 14 bytes per image, its width first
    // (0 for 256).
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof count);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const auto width = static_cast<unsigned char>(group[6 + 14 * i]);
        sizes.insert(width == 0 ? 256 : width);
    }
    EXPECT_EQ(sizes, (std::set<int> {16, 24, 32, 48, 64, 128, 256}));
    for (const int size : {16, 32, 48, 256}) {
        HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMainFrameIcon), IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr) << size;
        if (icon != nullptr)
            DestroyIcon(static_cast<HICON>(icon));
    }
}

TEST(Resources, Version)
{
    wchar_t path[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    ASSERT_NE(size, 0u);
    std::vector<char> info(size);
    ASSERT_NE(GetFileVersionInfoW(path, 0, size, info.data()), 0);
    EXPECT_EQ(VersionString(info, L"ProductName"), L"zov-oziror");
    EXPECT_EQ(VersionString(info, L"ProductVersion"), L"0.2");
    EXPECT_EQ(VersionString(info, L"OriginalFilename"), L"zov-oziror.exe");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length), 0);
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(2, 0)));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(Resources, ManifestTakesEffect)
{
    const std::string manifest = ResourceText(MAKEINTRESOURCEW(24), 1); // RT_MANIFEST
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"), std::string::npos) << "Windows 10 and 11";

    // Common controls 6: the process's activation context sends comctl32.dll to that assembly.
    ACTCTX_SECTION_KEYED_DATA redirection {};
    redirection.cbSize = sizeof redirection;
    EXPECT_NE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                  &redirection),
        FALSE);

    // Per-monitor DPI awareness (Wine 8 does not tell its second version from the first).
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

} // namespace
