#pragma once
// Data exchange between a dialog's controls and its fields. One ExchangeContext per whole
// exchange; the dialog's FieldExchange hook calls ExchangeInt once per pair, in map order.

#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

class CDialog;

class ExchangeContext {
public:
    ExchangeContext(CDialog& dialog, bool save)
        : m_bSave(save)
        , m_pDialog(&dialog)
    {
    }

    // Records the control now exchanged, so that a failure can put the focus back on it.
    void PrepareEditCtrl(int id);
    // Moves the focus to the recorded control (whole text selected) and ends the exchange.
    [[noreturn]] void Fail();

    const bool m_bSave;
    CDialog* const m_pDialog;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

// Exchanges one field with the edit box `id`. On text that is not an integer (or does not fit the
// field) it shows "请输入一个整数。", moves the focus there and raises CUserException.
void ExchangeInt(ExchangeContext& context, int id, std::int32_t& value);
void ExchangeInt(ExchangeContext& context, int id, std::int64_t& value);
