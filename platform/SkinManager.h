#pragma once
// The skin kit: a process-wide manager that loads a style file (a Qt style sheet) and restyles
// every window of the process from then on. A file it cannot use changes nothing and says nothing.
//
// This is where the program's style file enters: the main dialog finds "zunda.style" beside the
// executable (CVelkorDlg::ApplyStyleFile) and hands its path to LoadSkin, which hands it to the
// backend (backend::LoadStyleFile, in StyleFile.cpp of platform/qt/ and platform/win32/).

#include <cstdint>

class CXTPSkinManager {
public:
    // Applies the style file at `path`. `settingsName` picks a settings set inside the file; null
    // takes the first, and a style sheet has only one. False when the file cannot be used.
    bool LoadSkin(const char16_t* path, const char16_t* settingsName = nullptr);

    // Larger style files are refused unread, by both backends.
    static constexpr std::int64_t kMaxStyleFileBytes = 1 << 20;
    // The largest font size a style file may give, in points (pixels count at 96 to the inch): the
    // largest that Microsoft Word takes, a size in twentieths of a point that fits a signed 16-bit
    // count (32767 / 20). A larger one is an invalid value, passed over like the rule's others.
    static constexpr int kMaxFontPoints = 1638;
};

// Creates the manager on the first call; the same manager afterwards, until the process ends.
CXTPSkinManager* XTPSkinManager();
// Whether the manager has been created (for tests).
bool XTPSkinManagerExists();
