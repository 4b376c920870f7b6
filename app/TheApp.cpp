#include "app/VelkorApp.h"

// The application object, constructed before the framework's entry point runs.
CVelkorApp theApp;
