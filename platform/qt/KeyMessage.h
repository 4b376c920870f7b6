#pragma once
// Qt's key events as the host's key messages, which the dialog's keyboard interface
// (CDialog::FilterDialogMessage) reads. Inside the Qt backend only.

#include "platform/MessageMap.h"

class QKeyEvent;

Message ToKeyMessage(const QKeyEvent& event);
