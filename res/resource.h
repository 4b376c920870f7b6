/*
 * Gives the templates and the string table one shared set of integer ids.
 */
#pragma once
// Resource identifiers of the program.

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDR_MAINFRAME = 128;

// The low four bits are clear, as a WM_SYSCOMMAND id needs: Windows uses those bits itself.
inline constexpr int IDM_ABOUTBOX = 0x0010;
inline constexpr int IDS_ABOUTBOX = 101;

inline constexpr int IDC_EDIT_YEAR = 1000;
inline constexpr int IDC_EDIT_MONTH = 1001;
inline constexpr int IDC_EDIT_DAY = 1002;
inline constexpr int IDC_EDIT_HOUR = 1003;
inline constexpr int IDC_EDIT_MINUTE = 1004;
inline constexpr int IDC_EDIT_TIMESTAMP = 1005;
inline constexpr int IDC_STATIC_TIME = 1006;
inline constexpr int IDC_BUTTON_CONVERT = 1007;
inline constexpr int IDC_EDIT_REVERSE_TIMESTAMP = 1008;
inline constexpr int IDC_STATIC_REVERSE_TIME = 1009;
inline constexpr int IDC_EDIT_SECOND = 1010;
// Shares 1010 with IDC_EDIT_SECOND, which works because the two sit in different dialogs.
inline constexpr int IDC_LINK = 1010; // in the about box
