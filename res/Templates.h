#pragma once
// The program's dialog templates.

#include "platform/DialogTemplate.h"

extern const DialogTemplate kMainDialogTemplate; // IDD_MAIN
extern const DialogTemplate kAboutDialogTemplate; // IDD_ABOUTBOX
