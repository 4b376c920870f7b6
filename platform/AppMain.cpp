// The process entry: everything after it is the application object's.

#include "platform/WinApp.h"

int main(int argc, char** argv)
{
    CWinApp* app = GetApp();
    return app ? app->Run(argc > 0 ? argv[0] : nullptr) : 1;
}
