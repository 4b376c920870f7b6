#include "platform/MessageBox.h"

#include "platform/Backend.h"

void MessageBeep(UINT type)
{
    backend::Beep(type);
}
