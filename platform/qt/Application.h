#pragma once
// The Qt backend's application start (backend::RunApplication), and what its tests share with it.

// Loads the toolkit's own Simplified Chinese texts (standard buttons, edit menus) for the process.
void LoadToolkitTranslations();
