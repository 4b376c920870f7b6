#pragma once
// The program's string table.

#include <string_view>

// The string `id`, or empty when the table has none.
std::u16string_view LoadStringResource(int id);
