#pragma once
// The exchange's steps between a dialog's controls and its fields: the dialog's FieldExchange hook
// calls ExchangeInt once per pair, in map order, with the ExchangeContext of the whole exchange.

#include "platform/Dialog.h"

#include <cstdint>

// Exchanges one field with the edit box `id`. On text that is not an integer (or does not fit the
// field) it shows "请输入一个整数。", moves the focus there and raises CUserException.
void ExchangeInt(ExchangeContext& context, int id, std::int32_t& value);
void ExchangeInt(ExchangeContext& context, int id, std::int64_t& value);
